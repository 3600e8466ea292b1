/*
 * Implements ScriptBench. The constructor empties the 脚本目录1 folder of the fixture's run directory
 * and reads the script list again, so each test starts with an empty folder and an empty list. The
 * helpers convert between UTF-8 QStrings and code page 936 bytes, write and read files in that
 * folder, and drive the script list and the buttons as a user would. Flow wraps any of these
 * actions in a ModalScript, which answers the dialogs in order and reports them.
 */
#include "tests/workbench/script_files_bench.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "engine/encoding.h"
#include "tests/workbench/modal_script.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/resource_window.h"

namespace tavrel::test {

// toStdString yields UTF-8, which Utf8ToGbk turns into code page 936 bytes.
QByteArray Gbk(const QString& text) { return QByteArray::fromStdString(Utf8ToGbk(text.toStdString())); }

// fixture is declared before window and folder, so it is already built when they are initialised
// from it.
ScriptBench::ScriptBench()
    : window(fixture.window()), folder(QDir(fixture.runDirectory()).filePath(QStringLiteral("脚本目录1"))) {
  // Hidden and System also catch dot-files, so nothing left by an earlier bench survives.
  for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    // A symbolic link to a folder is removed as a link by QFile::remove, so the folder it points
    // to is not emptied.
    if (entry.isDir() && !entry.isSymLink()) {
      QDir(entry.filePath()).removeRecursively();
    } else {
      QFile::remove(entry.filePath());
    }
  }
  ResourceWindow* resources = window.Resources();
  // Tab 1 is made current, then the list is read from the emptied folder, so Listed starts empty.
  resources->Tabs()->setCurrentIndex(1);
  resources->RefreshScriptList();
}

CodeEditor* ScriptBench::editor() const { return window.Code()->Editor(); }

QString ScriptBench::Current() const { return QString::fromStdString(GbkToUtf8(window.Code()->CurrentScriptFile())); }

void ScriptBench::SetCurrent(const QString& name) { window.Code()->SetCurrentScriptFile(Utf8ToGbk(name.toStdString())); }

void ScriptBench::Put(const QString& name, const QByteArray& bytes) const {
  QFile file(folder.filePath(name));
  // A failed or short write only warns; the test goes on and fails at its own checks.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qWarning("cannot write %s", qPrintable(name));
}

QByteArray ScriptBench::Get(const QString& name) const {
  QFile file(folder.filePath(name));
  // A missing file gives a null array, which tests tell apart from the empty array of an empty
  // file.
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  QByteArray bytes = file.readAll();
  // An empty file reads as an empty array that is not null.
  return bytes.isNull() ? QByteArray("") : bytes;
}

QStringList ScriptBench::Listed() const {
  QStringList names;
  QListWidget* list = window.Resources()->ScriptFileList();
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  return names;
}

void ScriptBench::Select(const QString& name, bool readAgain) const {
  if (readAgain) window.Resources()->RefreshScriptList();
  QListWidget* list = window.Resources()->ScriptFileList();
  const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
  // An unlisted name warns and leaves the current selection as it was.
  if (found.isEmpty()) {
    qWarning("%s is not listed", qPrintable(name));
    return;
  }
  list->setCurrentItem(found.front());
}

void ScriptBench::DoubleClickListed(const QString& name, bool readAgain) const {
  Select(name, readAgain);
  QListWidget* list = window.Resources()->ScriptFileList();
  QListWidgetItem* item = list->currentItem();
  // With no current item nothing is clicked.
  if (!item) return;
  // Scrolling first keeps the item's rectangle inside the viewport, where the clicks land.
  list->scrollToItem(item);
  // A double click comes after a first click, which also activates the window.
  const QPoint middle = list->visualItemRect(item).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, middle);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, middle);
  // The list's own handling of the click ends before the script is opened.
  QApplication::processEvents();
}

void ScriptBench::CodeButton(const char* objectName) const {
  window.Code()->findChild<QPushButton*>(QString::fromUtf8(objectName))->click();
}

void ScriptBench::CodeMenuButton(const char* objectName) const {
  // The menu panel is toggled open before its button is looked up and clicked by object name.
  window.Code()->ToggleMenuPanel();
  CodeButton(objectName);
}

void ScriptBench::TabButton(const char* objectName) const {
  window.Resources()->findChild<QPushButton*>(QString::fromUtf8(objectName))->click();
}

QStringList ScriptBench::Flow(const QStringList& answers, const std::function<void()>& action) {
  ModalScript script(answers);
  action();
  QStringList shown = script.Shown();
  // Unused answers are appended as one entry, e.g. answers {"=a", "确定"} with only the prompt shown
  // give {prompt, "left: 确定"}, so a test expecting just the prompt fails.
  if (!script.Left().isEmpty()) shown << QStringLiteral("left: ") + script.Left().join(QLatin1Char(','));
  return shown;
}

}  // namespace tavrel::test
