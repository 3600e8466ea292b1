#include "workbench/program_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tavrel {

namespace {

const char kScriptsFolderName[] = "脚本目录1";
const char kDataFolderNames[][16] = {"函数库", "教程"};
// Where an installed program's data stands, seen from the folder of the program file.
const char kInstalledDataPath[] = "../share/tavrel";
// The scripts folder of an installed program, in the user's documents folder.
const char kDocumentsFolderName[] = "Tavrel";
// The folder of the run files, in the user's runtime folder.
const char kRunFilesFolderName[] = "tavrel";
const char kStopSignalFileName[] = "temp";

bool HoldsDataFolders(const QDir& folder) {
  for (const char* name : kDataFolderNames) {
    if (QFileInfo(folder.filePath(QString::fromUtf8(name))).isDir()) return true;
  }
  return false;
}

QString DefaultScriptsFolder() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QDir::homePath();
  return QDir(documents).filePath(QString::fromUtf8(kDocumentsFolderName));
}

// $XDG_RUNTIME_DIR, or where that is not set the private temporary folder that Qt makes for
// the user (and checks to be the user's own); the cache folder as the last resort. The stop
// process finds the same folder, since it inherits the workbench's environment.
QString UserRunFilesDirectory() {
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  return QDir(runtime).filePath(QString::fromUtf8(kRunFilesFolderName));
}

}  // namespace

ProgramFolders ProgramFolders::InRunDirectory(const QString& runDirectory) {
  ProgramFolders folders;
  folders.startDirectory = runDirectory;
  folders.dataDirectory = runDirectory;
  folders.scriptsFolder = QDir(runDirectory).filePath(QString::fromUtf8(kScriptsFolderName));
  folders.runFilesDirectory = runDirectory;
  return folders;
}

ProgramFolders ProgramFolders::Installed(const QString& dataDirectory, const QString& scriptsFolder,
                                         const QString& runFilesDirectory) {
  ProgramFolders folders;
  folders.installed = true;
  // The data folder is the current directory until the scripts folder takes over; a script
  // that runs before (none does) or a scripts folder that cannot be made leaves the
  // program where it cannot write.
  folders.startDirectory = dataDirectory;
  folders.dataDirectory = dataDirectory;
  folders.scriptsFolder = scriptsFolder;
  folders.examplesFolder = QDir(dataDirectory).filePath(QString::fromUtf8(kScriptsFolderName));
  folders.runFilesDirectory = runFilesDirectory;
  return folders;
}

ProgramFolders ProgramFolders::ForProgramIn(const QString& programDirectory) {
  const QDir program(programDirectory);
  const QString shared = QDir::cleanPath(program.filePath(QString::fromUtf8(kInstalledDataPath)));
  if (HoldsDataFolders(program) || !QFileInfo(shared).isDir()) return InRunDirectory(programDirectory);

  // The scripts folder is remembered, so that the learner's scripts stay found when the
  // documents folder changes its name with the desktop's language.
  const std::unique_ptr<QSettings> settings = ProgramSettings();
  QString scripts = settings->value(QString::fromUtf8(kScriptsFolderSetting)).toString();
  if (scripts.isEmpty()) {
    scripts = DefaultScriptsFolder();
    settings->setValue(QString::fromUtf8(kScriptsFolderSetting), scripts);
  }
  return Installed(shared, scripts, UserRunFilesDirectory());
}

ProgramFolders ProgramFolders::ForThisProgram() { return ForProgramIn(QCoreApplication::applicationDirPath()); }

QString ProgramFolders::StopSignalFile() const {
  return QDir(runFilesDirectory).filePath(QString::fromUtf8(kStopSignalFileName));
}

bool ProgramFolders::PrepareScriptsFolder() const {
  if (QFileInfo(scriptsFolder).isDir()) return true;
  if (!QDir().mkpath(scriptsFolder)) return false;
  if (examplesFolder.isEmpty()) return true;
  const QDir scripts(scriptsFolder);
  for (const QFileInfo& example : QDir(examplesFolder).entryInfoList(QDir::Files)) {
    const QString copy = scripts.filePath(example.fileName());
    // The copies belong to the learner, who may change them, whatever the shipped files allow.
    if (QFile::copy(example.filePath(), copy)) {
      QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ReadOwner | QFile::WriteOwner);
    }
  }
  return true;
}

bool ProgramFolders::PrepareRunFilesDirectory() const {
  if (QFileInfo(runFilesDirectory).isDir()) return true;
  if (!QDir().mkpath(runFilesDirectory)) return false;
  return QFile::setPermissions(runFilesDirectory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

std::unique_ptr<QSettings> ProgramSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tavrel"),
                                     QStringLiteral("tavrel"));
}

}  // namespace tavrel
