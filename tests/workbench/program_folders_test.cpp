// Where the program finds its data and keeps its files: a run directory (the build folder)
// keeps everything beside the program; an installed program reads share/tavrel/ and keeps
// the learner's scripts, its run files and its settings in the user's own folders.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "tests/workbench/test_support.h"
#include "workbench/program_folders.h"

namespace tavrel::test {

namespace {

// A home folder with its configuration and runtime folders, made current through the
// environment for the life of the object.
class UserFolders {
 public:
  UserFolders() : saved_{Save("HOME"), Save("XDG_CONFIG_HOME"), Save("XDG_RUNTIME_DIR")} {
    QDir(home_.path()).mkpath(QStringLiteral(".config"));
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    // QSettings reads the configuration folder once per process.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config());
    SetDocumentsFolder(QStringLiteral("文档"));
  }
  ~UserFolders() {
    for (const auto& [name, value] : saved_) {
      value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qEnvironmentVariable("XDG_CONFIG_HOME",
                       QDir::homePath() + QStringLiteral("/.config")));
  }

  QString home() const { return home_.path(); }
  QString config() const { return home_.path() + QStringLiteral("/.config"); }
  QString runtime() const { return runtime_.path(); }

  // The documents folder as the desktop's language names it, in user-dirs.dirs.
  void SetDocumentsFolder(const QString& name) const {
    QFile file(config() + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/%1\"\n").arg(name).toUtf8());
  }

 private:
  static std::pair<const char*, QByteArray> Save(const char* name) { return {name, qgetenv(name)}; }

  QTemporaryDir home_;
  QTemporaryDir runtime_;
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

// Every file and folder below a folder, with its size, to see that nothing was written.
QStringList Inventory(const QString& folder) {
  QStringList entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    entries << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
  }
  entries.sort();
  return entries;
}

void Touch(const QString& path, const QByteArray& bytes = QByteArray()) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

class ProgramFoldersTest : public QObject {
  Q_OBJECT

 private slots:
  void theDataFoldersDecide_data() {
    QTest::addColumn<QStringList>("folders");  // made below the prefix
    QTest::addColumn<bool>("installed");
    QTest::newRow("build folder") << QStringList{"bin/函数库", "bin/教程"} << false;
    QTest::newRow("program copied alone") << QStringList{"bin"} << false;
    QTest::newRow("installed") << QStringList{"bin", "share/tavrel/函数库"} << true;
    QTest::newRow("data beside the program wins") << QStringList{"bin/教程", "share/tavrel/函数库"} << false;
  }

  void theDataFoldersDecide() {
    QFETCH(QStringList, folders);
    QFETCH(bool, installed);
    UserFolders user;
    QTemporaryDir prefix;
    for (const QString& folder : folders) QVERIFY(QDir(prefix.path()).mkpath(folder));
    const QString bin = prefix.filePath(QStringLiteral("bin"));

    const ProgramFolders found = ProgramFolders::ForProgramIn(bin);
    QCOMPARE(found.installed, installed);
    if (!installed) {
      // Exactly as before: everything in the program's own folder.
      QCOMPARE(found.startDirectory, bin);
      QCOMPARE(found.dataDirectory, bin);
      QCOMPARE(found.scriptsFolder, bin + QStringLiteral("/脚本目录1"));
      QCOMPARE(found.examplesFolder, QString());
      QCOMPARE(found.StopSignalFile(), bin + QStringLiteral("/temp"));
      QVERIFY(!QFile::exists(user.config() + QStringLiteral("/tavrel/tavrel.ini")));
      return;
    }
    const QString data = prefix.filePath(QStringLiteral("share/tavrel"));
    QCOMPARE(found.dataDirectory, data);
    QCOMPARE(found.startDirectory, data);
    QCOMPARE(found.examplesFolder, data + QStringLiteral("/脚本目录1"));
    QCOMPARE(found.scriptsFolder, user.home() + QStringLiteral("/文档/Tavrel"));
    QCOMPARE(found.StopSignalFile(), user.runtime() + QStringLiteral("/tavrel/temp"));
    QSettings settings(user.config() + QStringLiteral("/tavrel/tavrel.ini"), QSettings::IniFormat);
    QCOMPARE(settings.value(QString::fromUtf8(kScriptsFolderSetting)).toString(), found.scriptsFolder);
  }

  void theScriptsFolderIsRemembered() {
    UserFolders user;
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/tavrel/函数库")));
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString first = ProgramFolders::ForProgramIn(bin).scriptsFolder;
    // The desktop now speaks English: the learner's scripts stay where they were.
    user.SetDocumentsFolder(QStringLiteral("Documents"));
    QCOMPARE(ProgramFolders::ForProgramIn(bin).scriptsFolder, first);
  }

  void theFirstStartCopiesTheExamplesAndWritesOnlyInTheHome() {
    UserFolders user;
    QTemporaryDir prefix;
    const QString data = prefix.filePath(QStringLiteral("share/tavrel"));
    Touch(data + QStringLiteral("/脚本目录1/欢迎.txt"), "hello");
    Touch(data + QStringLiteral("/脚本目录1/小猫.bmp"), "BM");
    Touch(data + QStringLiteral("/函数库/基本函数.mdb"));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    // Installed data is read-only to the user.
    QFile::setPermissions(data + QStringLiteral("/脚本目录1/欢迎.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QStringList before = Inventory(prefix.path());

    const ProgramFolders folders = ProgramFolders::ForProgramIn(prefix.filePath(QStringLiteral("bin")));
    QVERIFY(folders.PrepareRunFilesDirectory());
    // The stop-signal file's folder is the user's alone.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(folders.runFilesDirectory) & others, QFile::Permissions());
    QVERIFY(folders.PrepareScriptsFolder());
    const QDir scripts(folders.scriptsFolder);
    QCOMPARE(scripts.entryList(QDir::Files, QDir::Name), (QStringList{"小猫.bmp", "欢迎.txt"}));
    // The learner's copy can be changed.
    QVERIFY(QFile::permissions(scripts.filePath(QStringLiteral("欢迎.txt"))) & QFile::WriteOwner);
    QCOMPARE(Inventory(prefix.path()), before);

    // A deleted example does not come back at the next start.
    QVERIFY(QFile::remove(scripts.filePath(QStringLiteral("小猫.bmp"))));
    QVERIFY(ProgramFolders::ForProgramIn(prefix.filePath(QStringLiteral("bin"))).PrepareScriptsFolder());
    QCOMPARE(scripts.entryList(QDir::Files), QStringList{"欢迎.txt"});
  }
};

TAVREL_WORKBENCH_TEST(ProgramFoldersTest);

}  // namespace tavrel::test

#include "program_folders_test.moc"
