// Lessons inside the workbench: the page shown in the lesson window, a button under each
// example script that puts it into the code window, links between lessons, and the system
// browser as the other way, which says so when it does not start.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "tests/workbench/test_support.h"
#include "turtle/console_window.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/lesson_viewer.h"
#include "workbench/resource_window.h"
#include "workbench/tool_window.h"
#include "workbench/tutorial_list.h"

namespace tavrel::test {

namespace {

const char kLesson[] =
    "<html><head><meta charset=\"utf-8\"><title>课</title></head><body>\n"
    "<h1>第1课</h1>\n"
    "<pre class=\"code\">// 正方形\n前进(100)\n如果(a &lt; 3 &amp;&amp; b &gt; 1)\n如果尾()</pre>\n"
    "<p>然后 <code>右转</code>：</p>\n"
    "<pre class=\"output\">运行完毕</pre>\n"
    "<pre class=\"code\"><b>画圆</b>(50)</pre>\n"
    "<a href=\"%e7%ac%ac2%e8%af%be.htm\">下一课</a>\n"
    "</body></html>\n";

const char kNextLesson[] = "<html><head><meta charset=\"utf-8\"></head><body><pre class=\"code\">右转(90)</pre></body></html>";

void WritePage(const QString& runDirectory, const QString& name, const QByteArray& html) {
  QDir(runDirectory).mkpath(QStringLiteral("教程"));
  QFile page(runDirectory + QStringLiteral("/教程/") + name + QStringLiteral(".htm"));
  QVERIFY(page.open(QIODevice::WriteOnly));
  page.write(html);
}

QString HintText(MainWindow& window) {
  return window.Console()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框提示栏"))->toPlainText();
}

}  // namespace

class LessonViewerTest : public QObject {
  Q_OBJECT

 private slots:
  // Only the example blocks count, read as the page shows them (entities and tags), each
  // followed by its button.
  void examplesAreFoundWithTheirButtons() {
    const LessonPage page = PrepareLessonPage(QString::fromUtf8(kLesson));
    QCOMPARE(page.examples,
             (QStringList{QStringLiteral("// 正方形\n前进(100)\n如果(a < 3 && b > 1)\n如果尾()"), QStringLiteral("画圆(50)")}));
    QCOMPARE(page.html.count(QStringLiteral("href=\"tavrel-example:")), 2);
    QVERIFY(page.html.indexOf(ExampleLink(0).toString()) > page.html.indexOf(QStringLiteral("如果尾()</pre>")));
    QVERIFY(page.html.indexOf(ExampleLink(1).toString()) > page.html.indexOf(QStringLiteral("运行完毕")));
    QCOMPARE(ExampleOfLink(ExampleLink(1)), 1);
    QCOMPARE(ExampleOfLink(QUrl(QStringLiteral("第2课.htm"))), -1);
  }

  // Choosing a lesson shows it in the workbench; an example's button makes it the new
  // script of the code window, after the usual question about unsaved changes; a link to
  // another lesson opens it in place.
  void lessonOpensInTheWorkbench() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    WritePage(workbench.runDirectory(), QStringLiteral("第1课"), kLesson);
    WritePage(workbench.runDirectory(), QStringLiteral("第2课"), kNextLesson);
    TutorialList* list = window.Resources()->TutorialList();
    list->clear();
    list->addItems({QStringLiteral("第1课"), QStringLiteral("第2课")});
    list->setCurrentRow(0);
    LessonViewer* viewer = window.Lessons();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->Examples().size(), 2);
    QVERIFY(viewer->Browser()->toPlainText().contains(QStringLiteral("放进代码窗口")));

    CodeEditor* editor = window.Code()->Editor();
    editor->setText(QStringLiteral("我的作品"));
    AnswerNextModal([](QWidget* box) { ClickButton(box, QStringLiteral("取消")); });
    viewer->FollowLink(ExampleLink(1));
    QCOMPARE(editor->text(), QStringLiteral("我的作品"));
    AnswerNextModal([](QWidget* box) { ClickButton(box, QStringLiteral("否(&N)")); });
    viewer->FollowLink(ExampleLink(0));
    QCOMPARE(editor->text(), QStringLiteral("// 正方形\n前进(100)\n如果(a < 3 && b > 1)\n如果尾()"));
    QCOMPARE(window.CodeFrame()->windowTitle(), QStringLiteral("未命名*"));

    viewer->FollowLink(QUrl(QStringLiteral("%e7%ac%ac2%e8%af%be.htm")));
    QVERIFY(viewer->Page().toLocalFile().endsWith(QStringLiteral("/教程/第2课.htm")));
    QCOMPARE(viewer->Examples(), QStringList{QStringLiteral("右转(90)")});

    // A lesson as the program has it, for a person to look at.
    const QString shipped = QFileInfo(QStringLiteral(TAVREL_PROGRAM)).absolutePath() + QStringLiteral("/教程/第1课：小海龟走起来.htm");
    if (QFile::exists(shipped)) {
      window.ShowLesson(QUrl::fromLocalFile(shipped));
      window.Lessons()->Browser()->find(QStringLiteral("转一圈是多少度"));
      KeepScreenshot(&window, "lesson-in-viewer");
    }

    // Closed with ×, it comes back whole with the next lesson.
    QVERIFY(window.Lessons()->parentWidget()->close());
    QVERIFY(!viewer->isVisible());
    list->setCurrentRow(1);
    QVERIFY(viewer->isVisible());
  }

  // The system browser stays an option; when it does not start, the hint box says so,
  // also for a page the viewer cannot read.
  void systemBrowserThatDoesNotStartIsReported() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    WritePage(workbench.runDirectory(), QStringLiteral("第1课"), kLesson);
    window.ShowLesson(QUrl::fromLocalFile(workbench.runDirectory() + QStringLiteral("/教程/第1课.htm")));
    LessonViewer* viewer = window.Lessons();
    QList<QUrl> opened;
    viewer->SetSystemOpener([&opened](const QUrl& url) {
      opened.append(url);
      return false;
    });
    viewer->findChild<QPushButton*>(QStringLiteral("按钮在浏览器中打开"))->click();
    QCOMPARE(opened, QList<QUrl>{viewer->Page()});
    QVERIFY2(HintText(window).contains(QStringLiteral("无法启动")), qPrintable(HintText(window)));

    window.Console()->SetHintText(QString());
    window.ShowLesson(QUrl::fromLocalFile(workbench.runDirectory() + QStringLiteral("/教程/没有这课.htm")));
    QCOMPARE(opened.size(), 2);
    QVERIFY2(HintText(window).contains(QStringLiteral("没有这课.htm")), qPrintable(HintText(window)));
  }
};

TAVREL_WORKBENCH_TEST(LessonViewerTest);

}  // namespace tavrel::test

#include "lesson_viewer_test.moc"
