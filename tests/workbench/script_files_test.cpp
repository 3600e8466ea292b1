// The script files of the working directory: saving, save as, new script in the editor,
// opening from the script list, new, rename and delete, with every question and message
// in the order the user meets them, and writes that fail.
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/encoding.h"
#include "tests/workbench/modal_script.h"
#include "tests/workbench/script_files_bench.h"
#include "turtle/console_window.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/resource_window.h"
#include "workbench/script_files.h"
#include "workbench/tool_window.h"

namespace tavrel::test {

namespace {

const QString kNamePrompt = QStringLiteral("请输入脚本名称，默认扩展名为( .txt )，忽略可自动添加。");
const QString kSavePrompt = QStringLiteral("保存脚本：|") + kNamePrompt + QLatin1Char('|');
const QString kNewFilePrompt = QStringLiteral("新建脚本：|") + kNamePrompt + QLatin1Char('|');
const QString kNewScriptQuestion = QStringLiteral("信息：|新建脚本前，是否对当前代码的修改做保存？");
const QString kSaveFailed = QStringLiteral("信息：|保存失败！无磁盘写权限！");
const QString kSelectFirst = QStringLiteral("信息：|请先选择脚本！");

QString OpenQuestion(const QString& name) {
  return QStringLiteral("信息：|打开脚本：") + name + QStringLiteral(" 前，是否先保存当前正在编辑的代码？");
}
QString Exists(const QString& name) { return QStringLiteral("信息：|") + name + QStringLiteral(" 脚本已存在！"); }
QString RenamePrompt(const QString& name, const QString& initial) {
  return QStringLiteral("修改脚本：|将脚本 ") + name + QStringLiteral(" 的名称修改为：|") + initial;
}

// A name longer than a file name can be: no one, not even the superuser, can write it.
const QString kTooLong = QString(300, QLatin1Char('x'));

// Files cannot grow beyond `bytes` while it lasts; a write beyond fails with EFBIG instead
// of ending the program.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit saved_{};
  void (*signal_)(int);
};

// A small tmpfs mounted over a folder while it lasts (only root may mount one); the files
// of the folder beneath are hidden meanwhile. The workbench names its files relative to
// its working directory, the scripts folder: that is entered again, so that it is the
// mounted folder, and left while the disk is taken away.
class SmallDisk {
 public:
  explicit SmallDisk(const QString& folder) : path_(folder.toLocal8Bit()), working_(QDir::currentPath().toLocal8Bit()) {
    mounted_ = getuid() == 0 && mount("tmpfs", path_.constData(), "tmpfs", 0, "size=256k") == 0;
    if (mounted_) Enter(working_);
  }
  ~SmallDisk() {
    if (!mounted_) return;
    Enter("/");
    umount(path_.constData());
    Enter(working_);
  }
  bool mounted() const { return mounted_; }
  // Fills the disk to its last page, so that not one more byte can be written.
  void Fill(const QDir& folder) const {
    const int fd = open(folder.filePath(QStringLiteral("filler")).toLocal8Bit().constData(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return;
    const char page[4096] = {};
    while (write(fd, page, sizeof page) > 0) {
    }
    close(fd);
  }

 private:
  static void Enter(const QByteArray& folder) {
    if (chdir(folder.constData()) != 0) qFatal("cannot enter %s", folder.constData());
  }

  QByteArray path_;
  QByteArray working_;
  bool mounted_ = false;
};

}  // namespace

class ScriptFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void saveUnderATypedName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("without extension") << "画圆" << "画圆.txt" << "画圆.txt";
    QTest::newRow("with extension") << "画圆.txt" << "画圆.txt" << "画圆.txt";
    QTest::newRow("capital extension gets another") << "A.TXT" << "A.TXT.txt" << "A.TXT.txt";
    QTest::newRow("backslash separates folders") << "子\\b" << "子\\b.txt" << "子/b.txt";
  }

  void saveUnderATypedName() {
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, file);
    ScriptBench bench;
    QVERIFY(bench.folder.mkdir(QStringLiteral("子")));
    bench.editor()->setText(QStringLiteral("前进(10)\r\n左转(90)"));
    QCOMPARE(bench.Flow({QLatin1Char('=') + typed}, [&] { bench.CodeButton("按钮保存"); }), QStringList{kSavePrompt});
    QCOMPARE(bench.Get(file), Gbk(QStringLiteral("前进(10)\r\n左转(90)")));
    QCOMPARE(bench.Current(), name);
    QCOMPARE(bench.window.Code()->windowTitle(), name);
    QCOMPARE(bench.window.CodeFrame()->windowTitle(), name);
    if (!file.contains(QLatin1Char('/'))) QVERIFY(bench.Listed().contains(file));

    // The next save goes to the same file without a question.
    bench.editor()->setText(QStringLiteral("后退(5)"));
    QCOMPARE(bench.Flow({}, [&] { bench.CodeButton("按钮保存"); }), QStringList());
    QCOMPARE(bench.Get(file), Gbk(QStringLiteral("后退(5)")));
  }

  // A name that no file can carry comes back to the prompt, as typed, after a message.
  void refusedNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString empty = QStringLiteral("信息：|脚本名称不能为空！");
    QTest::newRow("empty") << "" << empty;
    QTest::newRow("blanks") << " 　" << empty;
    QTest::newRow("Korean letters") << "café한글" << QStringLiteral("信息：|脚本名称中的 한글 无法保存为文件名，请换用其他字符！");
    QTest::newRow("beyond the basic plane") << "a😀b" << QStringLiteral("信息：|脚本名称中的 😀 无法保存为文件名，请换用其他字符！");
  }

  void refusedNames() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ScriptBench bench;
    bench.editor()->setText(QStringLiteral("前进(1)"));
    QCOMPARE(bench.Flow({QLatin1Char('=') + typed, "确定", "=café"}, [&] { bench.CodeButton("按钮保存"); }),
             (QStringList{kSavePrompt, message, kSavePrompt + typed}));
    QCOMPARE(bench.folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"café.txt"});
    QCOMPARE(bench.Current(), QStringLiteral("café.txt"));

    // The prompts of new files, of renaming and of compiling refuse the same names.
    bench.Select(QStringLiteral("café.txt"));
    QCOMPARE(bench.Flow({QLatin1Char('=') + typed, "确定", "取消(&C)"}, [&] { bench.TabButton("按钮改名"); }),
             (QStringList{RenamePrompt("café.txt", "café.txt"), message, RenamePrompt("café.txt", typed)}));
    QCOMPARE(bench.Flow({QLatin1Char('=') + typed, "确定", "取消(&C)"}, [&] { bench.TabButton("按钮新建"); }),
             (QStringList{kNewFilePrompt, message, kNewFilePrompt + typed}));
    QCOMPARE(bench.folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"café.txt"});
  }

  void saveAsAsksAgainForAnExistingName() {
    ScriptBench bench;
    bench.Put(QStringLiteral("a.txt"), "old");
    bench.editor()->setText(QStringLiteral("新的"));
    QCOMPARE(bench.Flow({"=a", "确定", "=b"}, [&] { bench.CodeMenuButton("按钮另存"); }),
             (QStringList{kSavePrompt, Exists("a.txt"), kSavePrompt + "a.txt"}));
    QCOMPARE(bench.Get("a.txt"), QByteArray("old"));
    QCOMPARE(bench.Get("b.txt"), Gbk(QStringLiteral("新的")));
    QCOMPARE(bench.Current(), QStringLiteral("b.txt"));

    // Save as asks even when the editor belongs to a file; cancelling changes nothing.
    QCOMPARE(bench.Flow({"取消(&C)"}, [&] { bench.CodeMenuButton("按钮另存"); }), QStringList{kSavePrompt});
    QCOMPARE(bench.Current(), QStringLiteral("b.txt"));
    QCOMPARE(bench.Flow({"=c"}, [&] { bench.CodeMenuButton("按钮另存"); }), QStringList{kSavePrompt});
    QCOMPARE(bench.Current(), QStringLiteral("c.txt"));
    QCOMPARE(bench.Get("c.txt"), Gbk(QStringLiteral("新的")));
    QCOMPARE(bench.Listed(), (QStringList{"a.txt", "b.txt", "c.txt"}));
  }

  void failedSavesKeepWhatWasThere() {
    ScriptBench bench;
    bench.editor()->setText(QStringLiteral("文字"));
    QCOMPARE(bench.Flow({QLatin1Char('=') + kTooLong, "确定"}, [&] { bench.CodeButton("按钮保存"); }),
             (QStringList{kSavePrompt, kSaveFailed}));
    QCOMPARE(bench.Current(), QString());
    QCOMPARE(bench.window.Code()->windowTitle(), QStringLiteral("代码编辑框"));
    QCOMPARE(bench.folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // A save that fails half way (at a file-size limit here, which holds for the superuser
    // too, as a full disk would) leaves the old content whole and no temporary file.
    const QString name = QString(246, QLatin1Char('y')) + QStringLiteral(".txt");
    bench.Put(name, "old");
    bench.SetCurrent(name);
    {
      const FileSizeLimit limit(2);
      QCOMPARE(bench.Flow({"确定"}, [&] { bench.CodeButton("按钮保存"); }), QStringList{kSaveFailed});
    }
    QCOMPARE(bench.Get(name), QByteArray("old"));
    QCOMPARE(bench.folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{name});
    // Without the limit the same long name is saved: the temporary file beside it has a
    // short name of its own.
    QCOMPARE(bench.Flow({}, [&] { bench.CodeButton("按钮保存"); }), QStringList());
    QCOMPARE(bench.Get(name), Gbk(QStringLiteral("文字")));
  }

  void savesOnAFullDiskKeepWhatWasThere() {
    ScriptBench bench;
    const SmallDisk disk(bench.folder.path());
    if (!disk.mounted()) QSKIP("mounting a small tmpfs needs root");
    bench.Put("old.txt", Gbk(QStringLiteral("旧的内容")));
    bench.SetCurrent("old.txt");
    bench.editor()->setText(QString(2000, QChar(0x65B0)));
    disk.Fill(bench.folder);
    QCOMPARE(bench.Flow({"确定"}, [&] { bench.CodeButton("按钮保存"); }), QStringList{kSaveFailed});
    // Save as a new file fails the same way and leaves nothing behind.
    QCOMPARE(bench.Flow({"=new", "确定"}, [&] { bench.CodeMenuButton("按钮另存"); }),
             (QStringList{kSavePrompt, kSaveFailed}));
    QCOMPARE(bench.Get("old.txt"), Gbk(QStringLiteral("旧的内容")));
    QCOMPARE(bench.folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"filler", "old.txt"}));
  }

  void newScriptInEditor_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fileText");  // null: no such file
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("editorAfter");
    QTest::addColumn<QString>("currentAfter");
    QTest::addColumn<QString>("fileAfter");
    const QString none;
    const QString empty = QStringLiteral("");
    QTest::newRow("unchanged file: no question") << "a.txt" << "甲" << "甲" << QStringList() << QStringList() << empty
                                                 << empty << "甲";
    QTest::newRow("empty editor, no file: no question")
        << empty << none << empty << QStringList() << QStringList() << empty << empty << none;
    QTest::newRow("No discards the changes") << "a.txt" << "甲" << "乙" << QStringList{"否(&N)"}
                                             << QStringList{kNewScriptQuestion} << empty << empty << "甲";
    QTest::newRow("Cancel keeps everything") << "a.txt" << "甲" << "乙" << QStringList{"取消"}
                                             << QStringList{kNewScriptQuestion} << "乙" << "a.txt" << "甲";
    QTest::newRow("Yes saves first") << "a.txt" << "甲" << "乙" << QStringList{"是(&Y)"}
                                     << QStringList{kNewScriptQuestion} << empty << empty << "乙";
    QTest::newRow("Yes without a file, prompt cancelled: the text stays")
        << empty << none << "乙" << QStringList{"是(&Y)", "取消(&C)"} << QStringList{kNewScriptQuestion, kSavePrompt}
        << "乙" << empty << none;
    QTest::newRow("Yes, the save fails: the text stays")
        << "plain.txt/x.txt" << none << "乙" << QStringList{"是(&Y)", "确定"}
        << QStringList{kNewScriptQuestion, kSaveFailed} << "乙" << "plain.txt/x.txt" << none;
  }

  void newScriptInEditor() {
    QFETCH(QString, current);
    QFETCH(QString, fileText);
    QFETCH(QString, editorText);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, shown);
    QFETCH(QString, editorAfter);
    QFETCH(QString, currentAfter);
    QFETCH(QString, fileAfter);
    ScriptBench bench;
    bench.Put(QStringLiteral("plain.txt"), "a regular file, so nothing can be made inside it");
    if (!fileText.isNull()) bench.Put(current, Gbk(fileText));
    bench.SetCurrent(current);
    bench.editor()->setText(editorText);
    QCOMPARE(bench.Flow(answers, [&] { bench.CodeMenuButton("按钮新建"); }), shown);
    QCOMPARE(bench.editor()->text(), editorAfter);
    QCOMPARE(bench.Current(), currentAfter);
    if (currentAfter.isEmpty() && editorAfter.isEmpty()) {
      QCOMPARE(bench.window.Code()->windowTitle(), QString());
      QCOMPARE(bench.window.CodeFrame()->windowTitle(), QStringLiteral("未命名"));
      QVERIFY(bench.editor()->hasFocus() || !bench.window.isActiveWindow());
      // The first change marks the script that has no file yet.
      bench.editor()->append(QStringLiteral("x"));
      QCOMPARE(bench.window.CodeFrame()->windowTitle(), QStringLiteral("未命名*"));
    }
    if (!fileAfter.isNull()) QCOMPARE(bench.Get(current), Gbk(fileAfter));
  }

  // Quitting, emptying the editor and the title keep unsaved work in sight: the frame's
  // title marks a changed text with a "*" after the name, a save says so in the hint box, and quitting with
  // unsaved changes offers to save them before the quit question.
  void unsavedChangesAreMarkedAndOfferedBeforeQuitting() {
    ScriptBench bench;
    ToolWindow* frame = bench.window.CodeFrame();
    const QString saveQuestion = QStringLiteral("信息：|退出前，是否对当前代码的修改做保存？");
    const QString quitQuestion = QStringLiteral("信息：|是否要退出游戏呀？");
    QCOMPARE(frame->windowTitle(), QStringLiteral("代码编辑框"));
    // Nothing changed: only the quit question.
    QCOMPARE(bench.Flow({"取消"}, [&] { QVERIFY(!bench.window.close()); }), QStringList{quitQuestion});

    bench.editor()->setText(QStringLiteral("前进(1)"));
    QCOMPARE(frame->windowTitle(), QStringLiteral("代码编辑框*"));
    QCOMPARE(bench.window.Code()->windowTitle(), QStringLiteral("代码编辑框"));
    // Yes with no file asks for a name; cancelling it stays, with the text.
    QCOMPARE(bench.Flow({"是(&Y)", "取消(&C)"}, [&] { QVERIFY(!bench.window.close()); }),
             (QStringList{saveQuestion, kSavePrompt}));
    QCOMPARE(bench.editor()->text(), QStringLiteral("前进(1)"));

    QCOMPARE(bench.Flow({"=q"}, [&] { bench.CodeButton("按钮保存"); }), QStringList{kSavePrompt});
    QCOMPARE(frame->windowTitle(), QStringLiteral("q.txt"));
    auto* hint = bench.window.Console()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框提示栏"));
    QCOMPARE(hint->toPlainText(), QStringLiteral("脚本已保存：q.txt"));
    QCOMPARE(bench.window.Console()->findChild<QTabWidget*>(QStringLiteral("选择夹1"))->currentIndex(), 2);

    bench.editor()->append(QStringLiteral("\r\n右转(90)"));
    QCOMPARE(frame->windowTitle(), QStringLiteral("q.txt*"));
    QCOMPARE(bench.Flow({"取消"}, [&] { QVERIFY(!bench.window.close()); }), QStringList{saveQuestion});
    QCOMPARE(bench.Flow({"否(&N)", "取消"}, [&] { QVERIFY(!bench.window.close()); }),
             (QStringList{saveQuestion, quitQuestion}));
    QCOMPARE(bench.Flow({"是(&Y)", "取消"}, [&] { QVERIFY(!bench.window.close()); }),
             (QStringList{saveQuestion, quitQuestion}));
    QCOMPARE(bench.Get("q.txt"), Gbk(QStringLiteral("前进(1)\r\n右转(90)")));
    QCOMPARE(frame->windowTitle(), QStringLiteral("q.txt"));

    // Typed back to what the file holds: nothing to save.
    bench.editor()->append(QStringLiteral("x"));
    bench.editor()->setText(QStringLiteral("前进(1)\r\n右转(90)"));
    QCOMPARE(bench.Flow({"取消"}, [&] { QVERIFY(!bench.window.close()); }), QStringList{quitQuestion});
  }

  void openScript_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fileText");  // null: no such file
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("fileAfter");
    const QString none;
    const QString empty = QStringLiteral("");
    const QString question = OpenQuestion(QStringLiteral("b.txt"));
    QTest::newRow("blanks only, no file: no question") << empty << none << "  　 " << QStringList() << QStringList()
                                                       << true << none;
    QTest::newRow("editor equals its file: no question")
        << "a.txt" << "甲\r\n" << "甲\r\n" << QStringList() << QStringList() << true << "甲\r\n";
    QTest::newRow("No opens without saving")
        << "a.txt" << "甲" << "乙" << QStringList{"否(&N)"} << QStringList{question} << true << "甲";
    QTest::newRow("Cancel keeps the editor")
        << "a.txt" << "甲" << "乙" << QStringList{"取消"} << QStringList{question} << false << "甲";
    QTest::newRow("Yes saves, then opens")
        << "a.txt" << "甲" << "乙" << QStringList{"是(&Y)"} << QStringList{question} << true << "乙";
    QTest::newRow("the file of the editor is gone: asked")
        << "a.txt" << none << "甲" << QStringList{"否(&N)"} << QStringList{question} << true << none;
    QTest::newRow("no file, Yes, prompt cancelled: asked again")
        << empty << none << "乙" << QStringList{"是(&Y)", "取消(&C)", "否(&N)"}
        << QStringList{question, kSavePrompt, question} << true << none;
    QTest::newRow("no file, Yes, saved under a name")
        << empty << none << "乙" << QStringList{"是(&Y)", "=c"} << QStringList{question, kSavePrompt} << true << none;
  }

  void openScript() {
    QFETCH(QString, current);
    QFETCH(QString, fileText);
    QFETCH(QString, editorText);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, shown);
    QFETCH(bool, opened);
    QFETCH(QString, fileAfter);
    ScriptBench bench;
    bench.Put(QStringLiteral("b.txt"), Gbk(QStringLiteral("打开的\r\n脚本")));
    if (!fileText.isNull()) bench.Put(current, Gbk(fileText));
    bench.SetCurrent(current);
    bench.editor()->setText(editorText);
    QCOMPARE(bench.Flow(answers, [&] { bench.DoubleClickListed(QStringLiteral("b.txt")); }), shown);
    QCOMPARE(bench.editor()->text(), opened ? QStringLiteral("打开的\r\n脚本") : editorText);
    QCOMPARE(bench.Current(), opened ? QStringLiteral("b.txt") : current);
    if (opened) QCOMPARE(bench.window.Code()->windowTitle(), QStringLiteral("b.txt"));
    if (!fileAfter.isNull()) QCOMPARE(bench.Get(current), Gbk(fileAfter));
    if (answers.endsWith(QStringLiteral("=c"))) QCOMPARE(bench.Get("c.txt"), Gbk(editorText));
  }

  void openingKeepsTheBytesOfTheFile() {
    ScriptBench bench;
    // Line feeds alone, and a zero byte that ends the text.
    bench.Put(QStringLiteral("lf.txt"), Gbk(QStringLiteral("一\n二")) + QByteArray("\0tail", 5));
    bench.editor()->setText(QStringLiteral("之前"));
    bench.Flow({"否(&N)"}, [&] { bench.DoubleClickListed(QStringLiteral("lf.txt")); });
    QCOMPARE(bench.editor()->text(), QStringLiteral("一\n二"));
    // Undo cannot bring back the text of the other script under this script's name.
    QVERIFY(!bench.editor()->isUndoAvailable());
    // Unchanged: opening another script asks nothing, and saving writes the same text.
    bench.Put(QStringLiteral("other.txt"), "x");
    QCOMPARE(bench.Flow({}, [&] { bench.DoubleClickListed(QStringLiteral("other.txt")); }), QStringList());
    bench.Flow({}, [&] { bench.DoubleClickListed(QStringLiteral("lf.txt")); });
    bench.CodeButton("按钮保存");
    QCOMPARE(bench.Get(QStringLiteral("lf.txt")), Gbk(QStringLiteral("一\n二")));
  }

  void filesKeepTheirEncoding_data() {
    QTest::addColumn<QByteArray>("before");  // the file as another program wrote it
    QTest::addColumn<QString>("shown");      // what the editor shows after opening it
    QTest::addColumn<QByteArray>("after");   // the file after a line was added and saved
    const QByteArray mark("\xEF\xBB\xBF");
    const QString text = QStringLiteral("写(\"你好\")\n");
    QTest::newRow("code page 936") << Gbk(text) << text << Gbk(text + QStringLiteral("x=1"));
    QTest::newRow("utf-8 from echo") << text.toUtf8() << text << (text + QStringLiteral("x=1")).toUtf8();
    QTest::newRow("utf-8 with a byte-order mark") << mark + text.toUtf8() << text
                                                  << mark + (text + QStringLiteral("x=1")).toUtf8();
    const QString emoji = QStringLiteral("写(\"😀\")\n");
    QTest::newRow("utf-8 keeps what code page 936 lacks") << emoji.toUtf8() << emoji
                                                          << (emoji + QStringLiteral("x=1")).toUtf8();
  }

  void filesKeepTheirEncoding() {
    QFETCH(QByteArray, before);
    QFETCH(QString, shown);
    QFETCH(QByteArray, after);
    ScriptBench bench;
    bench.Put(QStringLiteral("a.txt"), before);
    bench.Flow({}, [&] { bench.DoubleClickListed(QStringLiteral("a.txt")); });
    QCOMPARE(bench.editor()->text(), shown);
    bench.editor()->append(QStringLiteral("x=1"));
    QCOMPARE(bench.Flow({}, [&] { bench.CodeButton("按钮保存"); }), QStringList());
    QCOMPARE(bench.Get(QStringLiteral("a.txt")), after);
  }

  void aCharacterWithoutACodePage936FormIsNeverSavedAsAQuestionMark() {
    ScriptBench bench;
    const QString refused = QStringLiteral("信息：|保存失败！第 2 行的字符“😀”（U+1F600）无法用 GBK 编码保存，请删掉或换掉它。");
    bench.Put(QStringLiteral("a.txt"), Gbk(QStringLiteral("甲")));
    bench.Flow({}, [&] { bench.DoubleClickListed(QStringLiteral("a.txt")); });
    bench.editor()->setText(QStringLiteral("甲\r\n乙😀"));
    QCOMPARE(bench.Flow({"确定"}, [&] { bench.CodeButton("按钮保存"); }), QStringList{refused});
    QCOMPARE(bench.Get(QStringLiteral("a.txt")), Gbk(QStringLiteral("甲")));
    // A new file is code page 936 as well: nothing is written and the editor keeps its file.
    QCOMPARE(bench.Flow({"=b", "确定"}, [&] { bench.CodeMenuButton("按钮另存"); }), (QStringList{kSavePrompt, refused}));
    QVERIFY(bench.Get(QStringLiteral("b.txt")).isNull());
    QCOMPARE(bench.Current(), QStringLiteral("a.txt"));
    QCOMPARE(bench.editor()->text(), QStringLiteral("甲\r\n乙😀"));
  }

  void aScriptThatCannotBeReadIsNotOpened() {
    ScriptBench bench;
    bench.Put(QStringLiteral("gone.txt"), "x");
    // The resource window is active already, so the click does not read the list again.
    bench.window.CodeFrame()->mdiArea()->setActiveSubWindow(bench.window.ResourceFrame());
    bench.window.Resources()->RefreshScriptList();
    QVERIFY(bench.folder.remove(QStringLiteral("gone.txt")));
    bench.editor()->setText(QStringLiteral("留着"));
    QCOMPARE(bench.Flow({"否(&N)", "确定"}, [&] { bench.DoubleClickListed(QStringLiteral("gone.txt"), false); }),
             (QStringList{OpenQuestion("gone.txt"), QStringLiteral("信息：|打开失败！无磁盘读权限！")}));
    QCOMPARE(bench.editor()->text(), QStringLiteral("留着"));
    QCOMPARE(bench.Current(), QString());
  }

  void newScriptFile() {
    ScriptBench bench;
    bench.Put(QStringLiteral("a.txt"), "old");
    bench.editor()->setText(QStringLiteral("编辑中"));
    QCOMPARE(bench.Flow({"=a", "确定", "=n"}, [&] { bench.TabButton("按钮新建"); }),
             (QStringList{kNewFilePrompt, Exists("a.txt"), kNewFilePrompt + "a.txt"}));
    QVERIFY(bench.folder.exists(QStringLiteral("n.txt")));
    QCOMPARE(bench.Get("n.txt"), QByteArray());
    QCOMPARE(bench.Get("a.txt"), QByteArray("old"));
    QCOMPARE(bench.Listed(), (QStringList{"a.txt", "n.txt"}));
    // The editor is not touched.
    QCOMPARE(bench.editor()->text(), QStringLiteral("编辑中"));
    QCOMPARE(bench.Current(), QString());

    QCOMPARE(bench.Flow({QLatin1Char('=') + kTooLong, "确定"}, [&] { bench.TabButton("按钮新建"); }),
             (QStringList{kNewFilePrompt, QStringLiteral("信息：|新建失败！无磁盘写权限！")}));
    QCOMPARE(bench.Flow({"取消(&C)"}, [&] { bench.TabButton("按钮新建"); }), QStringList{kNewFilePrompt});
    QCOMPARE(bench.Listed(), (QStringList{"a.txt", "n.txt"}));
  }

  void renameScript() {
    ScriptBench bench;
    bench.Put(QStringLiteral("a.txt"), "A");
    bench.Put(QStringLiteral("b.txt"), "B");
    bench.window.Resources()->RefreshScriptList();
    QCOMPARE(bench.Flow({"确定"}, [&] { bench.TabButton("按钮改名"); }), QStringList{kSelectFirst});

    bench.Select(QStringLiteral("a.txt"));
    // The old name and another existing name count as existing; a name that cannot be
    // written fails and is asked for again.
    QCOMPARE(bench.Flow({"=a.txt", "确定", "=b", "确定", "=无此目录\\x", "确定", "=新名"},
                        [&] { bench.TabButton("按钮改名"); }),
             (QStringList{RenamePrompt("a.txt", "a.txt"), Exists("a.txt"), RenamePrompt("a.txt", "a.txt"),
                          Exists("b.txt"), RenamePrompt("a.txt", "b.txt"),
                          QStringLiteral("信息：|修改失败！无磁盘写权限！"), RenamePrompt("a.txt", "无此目录\\x.txt")}));
    QCOMPARE(bench.Get(QStringLiteral("新名.txt")), QByteArray("A"));
    QCOMPARE(bench.Get(QStringLiteral("b.txt")), QByteArray("B"));
    QCOMPARE(bench.Listed(), (QStringList{"b.txt", "新名.txt"}));

    bench.Select(QStringLiteral("b.txt"));
    QCOMPARE(bench.Flow({"取消(&C)"}, [&] { bench.TabButton("按钮改名"); }),
             QStringList{RenamePrompt("b.txt", "b.txt")});
    QCOMPARE(bench.Listed(), (QStringList{"b.txt", "新名.txt"}));
  }

  void renamingTheOpenScriptLeavesTheEditorOnTheOldName() {
    ScriptBench bench;
    bench.Put(QStringLiteral("a.txt"), "A");
    bench.Flow({}, [&] { bench.DoubleClickListed(QStringLiteral("a.txt")); });
    bench.Select(QStringLiteral("a.txt"));
    bench.Flow({"=b"}, [&] { bench.TabButton("按钮改名"); });
    QCOMPARE(bench.Current(), QStringLiteral("a.txt"));
    QCOMPARE(bench.window.Code()->windowTitle(), QStringLiteral("a.txt"));
    // The next save writes a new file of the old name.
    bench.editor()->setText(QStringLiteral("改过"));
    QCOMPARE(bench.Flow({}, [&] { bench.CodeButton("按钮保存"); }), QStringList());
    QCOMPARE(bench.Get("a.txt"), Gbk(QStringLiteral("改过")));
    QCOMPARE(bench.Get("b.txt"), QByteArray("A"));
  }

  void deleteScript() {
    ScriptBench bench;
    bench.Put(QStringLiteral("a.txt"), "A");
    bench.Put(QStringLiteral("b.txt"), "B");
    bench.Flow({}, [&] { bench.DoubleClickListed(QStringLiteral("a.txt")); });
    bench.window.Resources()->ScriptFileList()->clearSelection();
    QCOMPARE(bench.Flow({"确定"}, [&] { bench.TabButton("按钮删除"); }), QStringList{kSelectFirst});

    // The question has Yes and No only; No deletes nothing.
    bench.Select(QStringLiteral("a.txt"));
    const QString question = QStringLiteral("信息：|是否删除 a.txt 脚本？");
    {
      ModalScript script({"否(&N)"});
      bench.TabButton("按钮删除");
      QCOMPARE(script.Shown(), QStringList{question});
      QCOMPARE(script.Buttons().value(0), (QStringList{"否(&N)", "是(&Y)"}));
    }
    QVERIFY(bench.folder.exists(QStringLiteral("a.txt")));

    QCOMPARE(bench.Flow({"是(&Y)"}, [&] { bench.TabButton("按钮删除"); }), QStringList{question});
    QVERIFY(!bench.folder.exists(QStringLiteral("a.txt")));
    QCOMPARE(bench.Listed(), QStringList{"b.txt"});
    // The editor keeps the deleted script's text and name.
    QCOMPARE(bench.editor()->text(), QStringLiteral("A"));
    QCOMPARE(bench.Current(), QStringLiteral("a.txt"));

    // A file that went away after the list was read cannot be deleted; the list is read
    // again all the same.
    bench.Select(QStringLiteral("b.txt"));
    QVERIFY(bench.folder.remove(QStringLiteral("b.txt")));
    QCOMPARE(bench.Flow({"是(&Y)", "确定"}, [&] { bench.TabButton("按钮删除"); }),
             (QStringList{QStringLiteral("信息：|是否删除 b.txt 脚本？"),
                          QStringLiteral("信息：|删除失败失败！无磁盘删除权限！")}));
    QCOMPARE(bench.Listed(), QStringList());
  }

  void theListIsReadAgainButNotMovedByTyping() {
    ScriptBench bench;
    ResourceWindow* resources = bench.window.Resources();
    bench.Put(QStringLiteral("a.txt"), "A");
    resources->RefreshScriptList();
    bench.Select(QStringLiteral("a.txt"));
    // Typing into the directory box changes nothing until a button takes the text.
    resources->findChild<QPlainTextEdit*>(QStringLiteral("编辑框当前工作目录"))->setPlainText(QStringLiteral("/"));
    bench.Put(QStringLiteral("b.txt"), "B");
    bench.TabButton("按钮文件刷新");
    QCOMPARE(bench.Listed(), (QStringList{"a.txt", "b.txt"}));
    QCOMPARE(resources->ScriptFileList()->selectedItems().value(0)->text(), QStringLiteral("a.txt"));

    // Activating the resource window reads the list again.
    bench.Put(QStringLiteral("c.txt"), "C");
    QMdiArea* area = bench.window.CodeFrame()->mdiArea();
    area->setActiveSubWindow(bench.window.CodeFrame());
    area->setActiveSubWindow(bench.window.ResourceFrame());
    QCOMPARE(bench.Listed(), (QStringList{"a.txt", "b.txt", "c.txt"}));
  }

  // A run that makes or removes scripts leaves the 脚本 list as the folder is.
  void scriptListFollowsARun() {
    WorkbenchFixture workbench;
    QListWidget* list = workbench.window().Resources()->ScriptFileList();
    auto listed = [list] { return !list->findItems(QStringLiteral("运行写的.txt"), Qt::MatchExactly).isEmpty(); };
    workbench.Run(QStringLiteral("写文本文件(\"运行写的.txt\",\"x\")"));
    QVERIFY(listed());
    workbench.Run(QStringLiteral("删除文件(\"运行写的.txt\")"));
    QVERIFY(!listed());
  }
};

TAVREL_WORKBENCH_TEST(ScriptFilesTest);

}  // namespace tavrel::test

#include "script_files_test.moc"
