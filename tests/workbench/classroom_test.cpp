// The classroom profile in the workbench: the learner's folder stays where it is (置工作目录
// says why), a script's name cannot lead out of it, an animation is kept only inside it,
// and the title says that the profile is on.
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "builtins/classroom_settings.h"
#include "engine/classroom.h"
#include "engine/encoding.h"
#include "engine/run.h"
#include "tests/workbench/script_files_bench.h"
#include "turtle/console_window.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/resource_window.h"

namespace tavrel::test {

namespace {

const QString kFolderFixed = QStringLiteral("信息：|课堂模式下，工作目录由老师设定，不能更改。");
const QString kFolderInName = QStringLiteral("信息：|课堂模式下，脚本只能保存在当前文件夹里，脚本名称中不能有“/”或“\\”！");
const QString kSavePrompt = QStringLiteral("保存脚本：|请输入脚本名称，默认扩展名为( .txt )，忽略可自动添加。|");

QString WorkingDirectoryText() { return QString::fromStdString(GbkToUtf8(WorkingDirectory())); }

// The profile switched on by a teacher's settings file, as the program reads it at start-up,
// for the life of the object.
class ClassroomOn {
 public:
  ClassroomOn() {
    const QString path = folder_.filePath(QStringLiteral("classroom.ini"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write("[classroom]\nenabled=1\n");
    file.close();
    ApplyClassroomSettings(false, path.toStdString());
  }
  ~ClassroomOn() { TurnOffClassroomProfile(); }

 private:
  QTemporaryDir folder_;
};

QString Hint(MainWindow& window) {
  return window.Console()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框提示栏"))->toPlainText();
}

}  // namespace

class ClassroomTest : public QObject {
  Q_OBJECT

 private slots:
  void titleSaysTheProfileIsOn() {
    {
      WorkbenchFixture off;
      QVERIFY(!off.window().windowTitle().contains(QStringLiteral("课堂模式")));
    }
    ClassroomOn classroom;
    QVERIFY(ClassroomProfileIsOn());
    WorkbenchFixture on;
    QVERIFY2(on.window().windowTitle().endsWith(QStringLiteral("【课堂模式】")), qPrintable(on.window().windowTitle()));
  }

  // The chooser would take the folder typed into the box, and the fence with it.
  void theFolderCannotBeChanged() {
    ClassroomOn classroom;
    ScriptBench bench;
    const QString scripts = bench.folder.path();
    QTemporaryDir other;
    bench.window.Resources()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框当前工作目录"))->setPlainText(other.path());
    QCOMPARE(bench.Flow({"确定"}, [&] { bench.TabButton("按钮置工作目录"); }), QStringList{kFolderFixed});
    QCOMPARE(QDir::currentPath(), scripts);
    QCOMPARE(WorkingDirectoryText(), scripts);
    const QString outside = other.filePath(QStringLiteral("x.txt"));
    QCOMPARE(bench.fixture.Run(QStringLiteral("控台输出(写文本文件(\"%1\", \"x\"))").arg(outside)),
             QStringLiteral(" 开始运行\n0\n 运行完毕\n"));
    QVERIFY(!QFile::exists(outside));
  }

  void namesWithAFolderPartAreRefused() {
    ClassroomOn classroom;
    ScriptBench bench;
    QVERIFY(bench.folder.mkdir(QStringLiteral("子目录")));
    bench.editor()->setText(QStringLiteral("前进(1)"));
    for (const QString& typed : {QStringLiteral("../逃跑"), QStringLiteral("..\\逃跑"), QStringLiteral("子目录/b")}) {
      QCOMPARE(bench.Flow({QLatin1Char('=') + typed, "确定", "取消(&C)"}, [&] { bench.CodeButton("按钮保存"); }),
               (QStringList{kSavePrompt, kFolderInName, kSavePrompt + typed}));
      QCOMPARE(bench.Flow({QLatin1Char('=') + typed, "确定", "取消(&C)"}, [&] { bench.TabButton("按钮新建"); }).value(1),
               kFolderInName);
    }
    QDir parent(bench.folder.path());
    parent.cdUp();
    QCOMPARE(parent.entryList({QStringLiteral("逃跑*")}), QStringList());
    QCOMPARE(QDir(bench.folder.filePath(QStringLiteral("子目录"))).entryList(QDir::Files), QStringList());
    QCOMPARE(bench.Current(), QString());
  }

  void anAnimationIsKeptOnlyInTheFolder() {
    ClassroomOn classroom;
    ScriptBench bench;
    CodeWindow* code = bench.window.Code();
    QTemporaryDir other;
    const QString refusal = QStringLiteral("信息：|课堂模式下，动画只能保存在学生自己的文件夹里：") + bench.folder.path();
    // Chosen outside in the dialog: refused with the reason.
    QCOMPARE(bench.Flow({QLatin1Char('#') + other.filePath(QStringLiteral("a.gif")), "确定"},
                        [&] { bench.CodeMenuButton("按钮录制动画"); }),
             (QStringList{QStringLiteral("录制动画|动画.gif"), refusal}));
    QVERIFY(code->AnimationFile().isEmpty());
    // Outside by way of a link made in the folder after the choice: refused as the run starts.
    const QString linked = bench.folder.filePath(QStringLiteral("link.gif"));
    QVERIFY(QFile::link(other.filePath(QStringLiteral("b.gif")), linked));
    for (const QString& file : {other.filePath(QStringLiteral("c.gif")), linked}) {
      code->SetAnimationFile(file);
      bench.fixture.Run(QStringLiteral("前进(10)"));
      QVERIFY2(Hint(bench.window).contains(QStringLiteral("课堂模式")), qPrintable(Hint(bench.window)));
    }
    QCOMPARE(QDir(other.path()).entryList(QDir::Files), QStringList());
    // Inside it is kept.
    const QString inside = bench.folder.filePath(QStringLiteral("画.gif"));
    code->SetAnimationFile(inside);
    bench.fixture.Run(QStringLiteral("前进(10)"));
    QVERIFY(QFile::exists(inside));
  }
};

TAVREL_WORKBENCH_TEST(ClassroomTest);

}  // namespace tavrel::test

#include "classroom_test.moc"
