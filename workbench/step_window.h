// The window of a step-by-step or slow run: its buttons (one more line, run slowly, the
// pace), where the run stands with the scripts that 调用 entered (the innermost one shown
// with its executing line marked), and the variables: each running script's own, the "#"
// ones, arrays with their members.
#pragma once

#include <QSet>
#include <QSize>
#include <QString>
#include <QWidget>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrel {

class CodeEditor;
class StepController;
class VariableTable;

class StepWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kOuterSize{300, 400};
  // How many members of an array the panel lists.
  static constexpr int kMembersShown = 500;

  explicit StepWindow(StepController& controller, QWidget* parent = nullptr);

  // A new run starts: nothing of the run before stays.
  void ShowRunStarting();
  // Shows the scripts on the stack and the variables as the run stands now.
  void ShowRunState();
  // The run is over: says so and keeps what it showed last.
  void ShowRunEnded();

  QTreeWidget* Variables() const { return variables_; }
  CodeEditor* CalledScriptView() const { return calledView_; }
  QString WhereText() const;

 signals:
  void stepRequested();
  void slowRequested();

 private:
  void AddGroup(const QString& title, const VariableTable& table);
  // Shows the called script with its line marked; false for a compiled one, whose text
  // is not the learner's to read.
  bool ShowCalledScript(const std::string& name, int line);

  StepController& controller_;
  QPushButton* stepButton_ = nullptr;
  QPushButton* slowButton_ = nullptr;
  QComboBox* delayBox_ = nullptr;
  QLabel* where_ = nullptr;
  CodeEditor* calledView_ = nullptr;
  QTreeWidget* variables_ = nullptr;
  std::string calledName_;
  bool calledCompiled_ = false;
  // The groups and arrays the learner opened or closed, by title path.
  QSet<QString> collapsed_;
  QSet<QString> expanded_;
};

}  // namespace tavrel
