// Where the workbench finds its data and keeps its files, and its settings file.
//
// The program runs in one of two ways, told apart here and nowhere else:
// - from a run directory (the build's bin/ folder, or a copied folder): the program's own
//   folder holds the data folders, is the start-up directory, holds the scripts folder
//   "脚本目录1" and the stop-signal file, and must be writable;
// - installed (bin/ beside share/tavrel/): the data is read from share/tavrel/ and never
//   written; the learner's scripts folder lives in the user's documents folder, created at
//   the first start with the example scripts copied in; the stop-signal file lives in the
//   user's runtime folder; settings live in the user's configuration folder.
#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace tavrel {

struct ProgramFolders {
  // Whether the program runs installed rather than from a run directory.
  bool installed = false;
  // The folder that becomes the current directory when the main window is created.
  QString startDirectory;
  // The folder that holds "函数库" (the reference databases) and "教程" (the lessons).
  QString dataDirectory;
  // The learner's scripts folder, the working directory after start-up.
  QString scriptsFolder;
  // Where the scripts that fill a new scripts folder come from; empty: a new scripts
  // folder stays empty.
  QString examplesFolder;
  // The folder of the stop-signal file and of other files that live only while the
  // program runs.
  QString runFilesDirectory;

  // Everything in one run directory, as in the build folder.
  static ProgramFolders InRunDirectory(const QString& runDirectory);
  // Installed: data under `dataDirectory`, the scripts folder given, run files in
  // `runFilesDirectory`.
  static ProgramFolders Installed(const QString& dataDirectory, const QString& scriptsFolder,
                                  const QString& runFilesDirectory);
  // The folders of the program file in `programDirectory`: installed when that folder holds
  // no data folders and share/tavrel/ stands beside it; a run directory otherwise. The
  // scripts folder of an installed program is the one the settings name, else "Tavrel" in
  // the user's documents folder, which is then written to the settings.
  static ProgramFolders ForProgramIn(const QString& programDirectory);
  // The folders of this process's program file.
  static ProgramFolders ForThisProgram();

  // The file whose existence means that a run is in progress.
  QString StopSignalFile() const;

  // Creates the scripts folder when it is missing, with the examples copied in; an existing
  // folder is left as it is, so that scripts the learner deleted do not come back. False
  // when the folder could not be made.
  bool PrepareScriptsFolder() const;
  // Creates the folder of the run files, private to the user, when it is missing.
  bool PrepareRunFilesDirectory() const;
};

// The program's settings (window places, the scripts folder, …): an INI file in the user's
// configuration folder, $XDG_CONFIG_HOME/tavrel/tavrel.ini. Every part of the program
// that keeps a setting uses this.
std::unique_ptr<QSettings> ProgramSettings();

// Settings keys.
inline constexpr char kScriptsFolderSetting[] = "folders/scripts";

}  // namespace tavrel
