// A workbench with an empty scripts folder for the tests of the script files, the working
// directory and compiling, with the small steps those tests take: files in and out of the
// folder, the script list, the buttons, and question flows answered by a ModalScript.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <functional>

#include "tests/workbench/test_support.h"

namespace tavrel {
class CodeEditor;
}

namespace tavrel::test {

// A UTF-8 text as the code page 936 bytes a script file holds.
QByteArray Gbk(const QString& text);

class ScriptBench {
 public:
  ScriptBench();

  WorkbenchFixture fixture;
  MainWindow& window;
  // The scripts folder of the run directory, emptied for each bench.
  QDir folder;

  CodeEditor* editor() const;
  // The current script file, as UTF-8.
  QString Current() const;
  void SetCurrent(const QString& name);

  // Files relative to the scripts folder; Get gives a null array for a missing file.
  void Put(const QString& name, const QByteArray& bytes) const;
  QByteArray Get(const QString& name) const;

  // The rows of the script list, and selecting or double-clicking one of them; the list is
  // read again first unless told otherwise, as activating its window would.
  QStringList Listed() const;
  void Select(const QString& name, bool readAgain = true) const;
  void DoubleClickListed(const QString& name, bool readAgain = true) const;

  // Clicks a button of the code window (also one of its menu panel) or of the "脚本" tab.
  void CodeButton(const char* objectName) const;
  void CodeMenuButton(const char* objectName) const;
  void TabButton(const char* objectName) const;

  // Runs an action while a ModalScript answers its dialogs; gives what they showed, and
  // "left: …" when answers were not used.
  static QStringList Flow(const QStringList& answers, const std::function<void()>& action);
};

}  // namespace tavrel::test
