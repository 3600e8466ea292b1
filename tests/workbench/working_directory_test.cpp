// The working directory: the scripts folder at start-up, the directory chooser behind
// "置工作目录", a directory that cannot be entered, and "浏览", which hands the folder to
// the desktop as a file URL.
#include <QDesktopServices>
#include <QFile>
#include <QFileSystemModel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include "engine/encoding.h"
#include "engine/run.h"
#include "tests/workbench/script_files_bench.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/directory_chooser.h"
#include "workbench/resource_window.h"

namespace tavrel::test {

namespace {

QString WorkingDirectoryText() { return QString::fromStdString(GbkToUtf8(WorkingDirectory())); }

// Takes the URLs that the desktop would open.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened << url; }
};

void TypeIntoDirectoryBox(ResourceWindow* resources, const QString& text) {
  resources->findChild<QPlainTextEdit*>(QStringLiteral("编辑框当前工作目录"))->setPlainText(text);
}

}  // namespace

class WorkingDirectoryTest : public QObject {
  Q_OBJECT

 private slots:
  void chooserLayoutAndAnswer() {
    QTemporaryDir other;
    QVERIFY(QDir(other.path()).mkdir(QStringLiteral("子目录")));
    QFile(other.filePath(QStringLiteral("file.txt"))).open(QIODevice::WriteOnly);
    DirectoryChooser chooser(other.path());
    QCOMPARE(chooser.windowTitle(), QStringLiteral("目录选择"));
    // The design size, wider where the folder's name needs it.
    QCOMPARE(chooser.height(), 295);
    QVERIFY(chooser.width() >= 171);
    chooser.show();
    QCOMPARE(chooser.Directory(), other.path());
    QCOMPARE(chooser.findChild<QPushButton*>(QStringLiteral("按钮确定"))->geometry(), QRect(26, 267, 50, 26));
    QCOMPARE(chooser.findChild<QPushButton*>(QStringLiteral("按钮取消"))->geometry(), QRect(96, 267, 50, 26));
    QCOMPARE(chooser.Tree()->geometry(), QRect(3, 4, chooser.width() - 4, 256));
    // Folders only.
    auto* model = static_cast<QFileSystemModel*>(chooser.Tree()->model());
    const QModelIndex folder = model->index(other.path());
    QTRY_COMPARE(model->rowCount(folder), 1);
    QCOMPARE(model->index(0, 0, folder).data().toString(), QStringLiteral("子目录"));
    // The root is "/".
    QVERIFY(chooser.SelectDirectory(QStringLiteral("/")));
    QCOMPARE(chooser.Directory(), QStringLiteral("/"));
    // Not a folder: the chooser opens on the current directory.
    DirectoryChooser fallback(other.filePath(QStringLiteral("file.txt")));
    QCOMPARE(fallback.Directory(), QDir::currentPath());
  }

  void chooserShowsTheFolderItOpensOn() {
    // A deep folder among many: the rows above it arrive, and are sorted, while the window
    // is open, and the folder must stay in view.
    const QString folder = QCoreApplication::applicationDirPath();
    DirectoryChooser chooser(folder);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QTest::qWait(1500);
    QCOMPARE(chooser.Directory(), folder);
    const QRect row = chooser.Tree()->visualRect(chooser.Tree()->currentIndex());
    QVERIFY2(row.top() >= 0 && row.bottom() < chooser.Tree()->viewport()->height(),
             qPrintable(QStringLiteral("row at %1").arg(row.y())));
    // Once the user scrolls, the tree stays where they put it.
    QScrollBar* bar = chooser.Tree()->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    chooser.Tree()->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(bar->value(), 0);
  }

  // A deep folder with long names opened the chooser at its design size, scrolled so that
  // only the indentation showed: the chooser is now as wide as the screen allows for the
  // folder's row, and its name is in view.
  void chooserShowsTheNameOfADeepFolder() {
    QTemporaryDir top;
    QString folder = top.path();
    for (int depth = 0; depth < 8; ++depth) folder += QStringLiteral("/第%1层的文件夹").arg(depth);
    QVERIFY(QDir().mkpath(folder));
    DirectoryChooser chooser(folder);
    QVERIFY(chooser.width() > 171);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QTreeView* tree = chooser.Tree();
    QCOMPARE(chooser.Directory(), folder);
    auto nameInView = [&] {
      const QModelIndex current = tree->currentIndex();
      const QRect row = tree->visualRect(current);
      const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize);
      const int nameRight = row.x() + icon + tree->fontMetrics().horizontalAdvance(current.data().toString());
      return row.x() >= 0 && nameRight <= tree->viewport()->width() && row.y() >= 0 &&
             row.bottom() < tree->viewport()->height();
    };
    QTRY_VERIFY(nameInView());
    QTest::qWait(300);
    QVERIFY(nameInView());
  }

  void choosingADirectoryMakesItTheWorkingDirectory() {
    ScriptBench bench;
    ResourceWindow* resources = bench.window.Resources();
    const QString scripts = bench.folder.path();
    QTemporaryDir other;
    QFile(other.filePath(QStringLiteral("x.txt"))).open(QIODevice::WriteOnly);
    QFile(other.filePath(QStringLiteral("y.ejb"))).open(QIODevice::WriteOnly);
    bench.SetCurrent(QStringLiteral("keep.txt"));

    QCOMPARE(bench.Flow({QLatin1Char('@') + other.path()}, [&] { bench.TabButton("按钮置工作目录"); }),
             QStringList{QStringLiteral("目录选择|") + scripts});
    QCOMPARE(resources->WorkingDirectoryText(), other.path());
    QCOMPARE(QDir::currentPath(), other.path());
    QCOMPARE(WorkingDirectoryText(), other.path());
    QCOMPARE(bench.Listed(), QStringList{QStringLiteral("x.txt")});

    // The editor stays bound to its name, which now means a file in the new folder.
    bench.editor()->setText(QStringLiteral("新目录"));
    QCOMPARE(bench.Flow({}, [&] { bench.CodeButton("按钮保存"); }), QStringList());
    QVERIFY(QFile::exists(other.filePath(QStringLiteral("keep.txt"))));
    QVERIFY(!bench.folder.exists(QStringLiteral("keep.txt")));
    QCOMPARE(bench.Current(), QStringLiteral("keep.txt"));

    // The root: "/".
    bench.Flow({QStringLiteral("@/")}, [&] { bench.TabButton("按钮置工作目录"); });
    QCOMPARE(resources->WorkingDirectoryText(), QStringLiteral("/"));
    QCOMPARE(WorkingDirectoryText(), QStringLiteral("/"));
  }

  void cancelTakesTheTypedDirectory() {
    ScriptBench bench;
    ResourceWindow* resources = bench.window.Resources();
    QTemporaryDir other;
    TypeIntoDirectoryBox(resources, other.path());
    QCOMPARE(bench.Flow({"取消"}, [&] { bench.TabButton("按钮置工作目录"); }),
             QStringList{QStringLiteral("目录选择|") + other.path()});
    QCOMPARE(resources->WorkingDirectoryText(), other.path());
    QCOMPARE(QDir::currentPath(), other.path());
    QCOMPARE(resources->ScriptListDirectory(), other.path());
  }

  void aDirectoryThatCannotBeEntered() {
    ScriptBench bench;
    ResourceWindow* resources = bench.window.Resources();
    const QString scripts = bench.folder.path();
    bench.Put(QStringLiteral("a.txt"), "A");
    resources->RefreshScriptList();
    TypeIntoDirectoryBox(resources, QStringLiteral("/没有/这个目录"));
    // The chooser opens on the current directory; after Cancel the box and the list show
    // the typed path while the working directory stays.
    QCOMPARE(bench.Flow({"取消"}, [&] { bench.TabButton("按钮置工作目录"); }),
             QStringList{QStringLiteral("目录选择|") + scripts});
    QCOMPARE(resources->WorkingDirectoryText(), QStringLiteral("/没有/这个目录"));
    QCOMPARE(bench.Listed(), QStringList());
    QCOMPARE(QDir::currentPath(), scripts);
    QCOMPARE(WorkingDirectoryText(), scripts);
  }

  void aScriptsFolderThatCannotBeMade() {
    QTemporaryDir run;
    // A file takes the folder's name.
    QFile(QDir(run.path()).filePath(QStringLiteral("脚本目录1"))).open(QIODevice::WriteOnly);
    MainWindow::Options options;
    options.folders = ProgramFolders::InRunDirectory(run.path());
    options.takeHotkeys = false;
    MainWindow window(options);
    window.OpenToolWindows();
    QCOMPARE(QDir::currentPath(), run.path());
    QCOMPARE(WorkingDirectoryText(), run.path());
    QCOMPARE(window.Resources()->WorkingDirectoryText(), QDir(run.path()).filePath(QStringLiteral("脚本目录1")));
    QCOMPARE(window.Resources()->ScriptFileList()->count(), 0);
  }

  void browseOpensTheFolderAsAFileUrl() {
    ScriptBench bench;
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    bench.TabButton("按钮浏览目录");
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(bench.folder.path())});

    // What is not a folder is not handed over: neither a file nor a missing path.
    bench.Put(QStringLiteral("a.txt"), "A");
    for (const QString& typed : {bench.folder.filePath(QStringLiteral("a.txt")), QStringLiteral("/没有这个"), QString()}) {
      TypeIntoDirectoryBox(bench.window.Resources(), typed);
      bench.TabButton("按钮浏览目录");
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(recorder.opened.size(), 1);
  }
};

TAVREL_WORKBENCH_TEST(WorkingDirectoryTest);

}  // namespace tavrel::test

#include "working_directory_test.moc"
