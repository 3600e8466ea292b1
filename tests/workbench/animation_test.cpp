// A run kept as an animated GIF: asked for in the code window's menu, recorded from the
// panel's repaints while the run shows in the window, and written when the run ends.
#include <QImageReader>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "tests/workbench/test_support.h"
#include "turtle/console_window.h"
#include "turtle/turtle_panel.h"
#include "workbench/code_window.h"
#include "workbench/tool_window.h"

namespace tavrel::test {

class AnimationTest : public QObject {
  Q_OBJECT

 private slots:
  void nextRunIsKeptAsAnimation() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("画.gif"));
    window.Code()->SetAnimationFile(file);
    workbench.Run(QStringLiteral("前进(50)\r\n延迟(100)\r\n右转(90)\r\n前进(50)\r\n延迟(100)\r\n隐藏瓢虫()"));

    QImageReader reader(file);
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    // The canvas before the run, each leg after its pause, the sprite gone.
    QVERIFY2(reader.imageCount() >= 3, qPrintable(QString::number(reader.imageCount())));
    QImage last;
    for (int i = 0; i < reader.imageCount(); ++i) last = reader.read();
    QCOMPARE(last.convertToFormat(QImage::Format_RGB32), window.Panel().CompositeImage());

    // One run per choice; the hint box says where it went, the console output stays in front.
    QVERIFY(window.Code()->AnimationFile().isEmpty());
    const QString hint = window.Console()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框提示栏"))->toPlainText();
    QVERIFY2(hint.contains(file), qPrintable(hint));
    QCOMPARE(workbench.ConsoleText(), QStringLiteral(" 开始运行\n 运行完毕\n"));
    const QDateTime written = QFileInfo(file).lastModified();
    workbench.Run(QStringLiteral("前进(10)"));
    QCOMPARE(QFileInfo(file).lastModified(), written);
  }

  // While a run is to be recorded the code window's title says so; the run takes the
  // mark away with the choice.
  void armedRecordingShowsInTheTitle() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    QTemporaryDir folder;
    const QString plain = window.CodeFrame()->windowTitle();
    window.Code()->SetAnimationFile(folder.filePath(QStringLiteral("a.gif")));
    QVERIFY2(window.CodeFrame()->windowTitle().contains(QStringLiteral("录制动画")), qPrintable(window.CodeFrame()->windowTitle()));
    workbench.Run(QStringLiteral("前进(10)"));
    QVERIFY(!window.CodeFrame()->windowTitle().contains(QStringLiteral("录制动画")));
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("a.gif"))));
    QCOMPARE(window.CodeFrame()->windowTitle(), plain + QLatin1Char('*'));
  }

  void unwritableFileIsReportedAndTheRunGoesOn() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    window.Code()->SetAnimationFile(QStringLiteral("/no/such/folder/a.gif"));
    QCOMPARE(workbench.Run(QStringLiteral("控台输出(1)")), QStringLiteral(" 开始运行\n1\n 运行完毕\n"));
    const QString hint = window.Console()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框提示栏"))->toPlainText();
    QVERIFY2(hint.contains(QStringLiteral("无法写入动画文件")), qPrintable(hint));
  }
};

TAVREL_WORKBENCH_TEST(AnimationTest);

}  // namespace tavrel::test

#include "animation_test.moc"
