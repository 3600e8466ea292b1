// The command line of the program itself: which arguments open the workbench, which show
// the stop window and which end the program at once. Each case runs a copy of the program
// in a folder of its own, which is then its run directory.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "tests/workbench/test_support.h"

namespace tavrel::test {

class CommandLineTest : public QObject {
  Q_OBJECT

  struct Program {
    // Declared first, so it is destroyed last: the destructor body and the QProcess member are
    // both gone before the temporary folder that holds the copied program is removed.
    QTemporaryDir directory;
    QString path;
    QProcess process;
    Program() {
      path = directory.filePath(QStringLiteral("tavrel"));
      // TAVREL_PROGRAM expands to a string literal with the built program's path; copying the
      // program into the temporary folder makes that folder its run directory.
      QVERIFY(QFile::copy(QStringLiteral(TAVREL_PROGRAM), path));
      process.setProgram(path);
    }
    ~Program() {
      // Kills a program that is still running, and waits for it to end, before the folder it runs
      // from is deleted.
      if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
      }
    }
    // While this file exists, the stop window stays open; the two stop tests show this.
    QString signalFile() const { return directory.filePath(QStringLiteral("temp")); }
    QString scriptsFolder() const { return directory.filePath(QStringLiteral("脚本目录1")); }
  };

 private slots:
  // Each row holds exactly one argument; only an argument list of exactly "stop" behaves
  // differently.
  void singleArgumentsEndAtOnce_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("any word") << QStringList{"x"};
    QTest::newRow("stop in capitals") << QStringList{"STOP"};
    QTest::newRow("stop with a blank") << QStringList{"stop "};
    QTest::newRow("empty argument") << QStringList{""};
  }

  void singleArgumentsEndAtOnce() {
    QFETCH(QStringList, arguments);
    Program program;
    program.process.setArguments(arguments);
    program.process.start();
    QVERIFY(program.process.waitForFinished(3000));
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    // The resource window creates this folder when it opens, so a missing folder shows that the
    // workbench never opened.
    QVERIFY(!QDir(program.scriptsFolder()).exists());
  }

  void versionIsPrinted() {
    Program program;
    program.process.setArguments({QStringLiteral("--version")});
    program.process.start();
    QVERIFY(program.process.waitForFinished(3000));
    QCOMPARE(program.process.exitCode(), 0);
    // The whole output must be one line, such as "tavrel 1.2\n", with nothing before or after it.
    QVERIFY(QString::fromUtf8(program.process.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("^tavrel \\d+\\.\\d+\n$"))));
    QVERIFY(!QDir(program.scriptsFolder()).exists());
  }

  void workbenchOpens_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no argument") << QStringList{};
    // A "stop" together with another argument does not select the stop window.
    QTest::newRow("two arguments, one of them stop") << QStringList{"a", "stop"};
  }

  void workbenchOpens() {
    QFETCH(QStringList, arguments);
    Program program;
    program.process.setArguments(arguments);
    program.process.start();
    // The resource window creates the scripts folder when it opens.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(program.scriptsFolder()).exists(), 5000);
    // The workbench stays open, so the program must still be running after 500 ms.
    QVERIFY(!program.process.waitForFinished(500));
  }

  void stopWindowWaitsForTheSignalFile() {
    Program program;
    {
      QFile file(program.signalFile());
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    program.process.setArguments({QStringLiteral("stop")});
    program.process.start();
    // The signal file is present, so the program must not end within 800 ms; after the file is
    // removed, it must end within 1500 ms.
    QVERIFY(!program.process.waitForFinished(800));
    QFile::remove(program.signalFile());
    QVERIFY(program.process.waitForFinished(1500));
    QCOMPARE(program.process.exitCode(), 0);
  }

  void stopWindowWithoutASignalFileCloses() {
    Program program;
    program.process.setArguments({QStringLiteral("stop")});
    program.process.start();
    QVERIFY(program.process.waitForFinished(3000));
    QCOMPARE(program.process.exitCode(), 0);
  }
};

TAVREL_WORKBENCH_TEST(CommandLineTest);

}  // namespace tavrel::test

#include "command_line_test.moc"
