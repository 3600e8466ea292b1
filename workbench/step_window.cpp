/*
 * Builds the step window's widgets and refreshes them from RunningScripts and GlobalVariables.
 * ShowRunStarting empties them. Each ShowRunState rebuilds the call-stack label, the view of a
 * called script and the variable tree. ShowRunEnded keeps the last picture but removes the
 * executing mark. The two buttons only emit signals, while the pace box writes straight into the
 * controller. The tree is thrown away and rebuilt at every line, so the expanded_ and collapsed_
 * sets, filled from the tree's own expand and collapse signals, carry the learner's choices from
 * one rebuild to the next.
 */
#include "workbench/step_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "diagnostics/script_lines.h"
#include "engine/inspection.h"
#include "turtle/qt_text.h"
#include "workbench/code_editor.h"
#include "workbench/step_controller.h"

namespace tavrel {

namespace {

// Fixed, so a called script takes only a few lines of room; the variable tree below gets the
// layout's stretch.
constexpr int kCalledViewHeight = 110;
// Beside the name of a compiled script, whose text the window does not show.
const char kCompiledMark[] = "（编译过的脚本）";

// An empty script name stands for the main script.
QString ScriptTitle(std::string_view name) { return name.empty() ? QStringLiteral("主脚本") : FromGbk(name); }

// Under one second the delay shows as a fraction (500 gives 0.5); from one second up it shows
// whole seconds by integer division (2000 gives 2).
QString DelayText(int milliseconds) {
  return milliseconds < 1000 ? QStringLiteral("每行 %1 秒").arg(milliseconds / 1000.0)
                             : QStringLiteral("每行 %1 秒").arg(milliseconds / 1000);
}

}  // namespace

StepWindow::StepWindow(StepController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("StepWindow"));
  setWindowTitle(QStringLiteral("单步运行"));

  stepButton_ = new QPushButton(QStringLiteral("F11.下一步"), this);
  stepButton_->setObjectName(QStringLiteral("按钮下一步"));
  stepButton_->setToolTip(QStringLiteral("运行一行，然后停下"));
  slowButton_ = new QPushButton(QStringLiteral("F12.慢速运行"), this);
  slowButton_->setObjectName(QStringLiteral("按钮慢速运行"));
  slowButton_->setToolTip(QStringLiteral("按选定的速度一行一行地运行；按 F11 停下"));
  delayBox_ = new QComboBox(this);
  delayBox_->setObjectName(QStringLiteral("组合框速度"));
  for (int delay : StepController::kSlowDelays) delayBox_->addItem(DelayText(delay), delay);
  // Selects the controller's current pace. findData gives -1 for a delay not in kSlowDelays, which
  // leaves no entry chosen. This runs before the connect below, so it does not write the value
  // back to the controller.
  delayBox_->setCurrentIndex(delayBox_->findData(controller_.SlowDelay()));
  // Clicking these does not take the keyboard focus from the widget that had it.
  for (QWidget* w : {static_cast<QWidget*>(stepButton_), static_cast<QWidget*>(slowButton_), static_cast<QWidget*>(delayBox_)})
    w->setFocusPolicy(Qt::NoFocus);
  connect(stepButton_, &QPushButton::clicked, this, &StepWindow::stepRequested);
  connect(slowButton_, &QPushButton::clicked, this, &StepWindow::slowRequested);
  // The pace stored with the chosen entry, in milliseconds, goes to the controller as soon as the
  // choice changes.
  connect(delayBox_, &QComboBox::currentIndexChanged, this,
          [this](int index) { controller_.SetSlowDelay(delayBox_->itemData(index).toInt()); });

  where_ = new QLabel(QStringLiteral("按 F11 一行一行地运行编辑框里的脚本，按 F12 慢速运行。"), this);
  where_->setObjectName(QStringLiteral("标签位置"));
  where_->setWordWrap(true);

  calledView_ = new CodeEditor(this);
  calledView_->setObjectName(QStringLiteral("被调用的脚本"));
  calledView_->setReadOnly(true);
  calledView_->setFixedHeight(kCalledViewHeight);
  calledView_->hide();

  variables_ = new QTreeWidget(this);
  variables_->setObjectName(QStringLiteral("变量表"));
  variables_->setColumnCount(2);
  variables_->setHeaderLabels({QStringLiteral("变量"), QStringLiteral("值")});
  variables_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  variables_->setUniformRowHeights(true);
  // What the learner opens or closes stays so at the next line, which rebuilds the tree.
  auto remember = [this](QTreeWidgetItem* item, bool expanded) {
    // Keys are set in AddGroup: a group's bare title, or title/name for a variable. Each key is
    // taken out of the other set, so it sits in at most one of them.
    const QString key = item->data(0, Qt::UserRole).toString();
    (expanded ? expanded_ : collapsed_).insert(key);
    (expanded ? collapsed_ : expanded_).remove(key);
  };
  connect(variables_, &QTreeWidget::itemExpanded, this, [remember](QTreeWidgetItem* item) { remember(item, true); });
  connect(variables_, &QTreeWidget::itemCollapsed, this, [remember](QTreeWidgetItem* item) { remember(item, false); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(stepButton_);
  buttons->addWidget(slowButton_);
  buttons->addWidget(delayBox_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  layout->addLayout(buttons);
  layout->addWidget(where_);
  layout->addWidget(calledView_);
  layout->addWidget(variables_, 1);
}

QString StepWindow::WhereText() const { return where_->text(); }

void StepWindow::ShowRunState() {
  const std::vector<RunningScript> scripts = RunningScripts();
  // With two or more scripts the innermost is a called one and ShowCalledScript shows it. With
  // fewer, the || skips that call and counts the stack as readable, so no compiled mark appears.
  const bool readable =
      scripts.size() < 2 || ShowCalledScript(std::string(scripts.back().position.scriptName), scripts.back().position.line);
  // With no called script the view is hidden and its name forgotten, so a later call reloads the
  // text even for the same script.
  if (scripts.size() < 2) {
    calledView_->hide();
    calledName_.clear();
  }
  QStringList stack;
  for (const RunningScript& script : scripts) {
    // Only the innermost entry can carry the compiled mark, and only when ShowCalledScript
    // reported it compiled.
    const bool compiled = !readable && &script == &scripts.back();
    stack.append(QStringLiteral("%1%2 第 %3 行")
                     .arg(ScriptTitle(script.position.scriptName), compiled ? QString::fromUtf8(kCompiledMark) : QString())
                     .arg(script.position.line));
  }
  where_->setText(stack.isEmpty() ? QStringLiteral("没有脚本在运行。")
                                  : QStringLiteral("下一行：") + stack.join(QStringLiteral(" → 调用 ")));

  // Painting stops while the tree is cleared and refilled, so it is drawn once with its new rows.
  variables_->setUpdatesEnabled(false);
  variables_->clear();
  // The innermost script first: its variables are the ones the next line reads.
  for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
    // A script entry without a locals table adds no group.
    if (it->locals) AddGroup(QStringLiteral("局部变量（%1）").arg(ScriptTitle(it->position.scriptName)), *it->locals);
  }
  // Globals come last and always get a group, even with no variables.
  AddGroup(QStringLiteral("全局变量（#）"), GlobalVariables());
  variables_->setUpdatesEnabled(true);
}

void StepWindow::ShowRunStarting() {
  // Only the tree is cleared; the expanded_ and collapsed_ sets stay, so the learner's choices
  // carry into the new run.
  variables_->clear();
  calledView_->hide();
  calledName_.clear();
  where_->setText(QStringLiteral("运行开始。"));
}

void StepWindow::ShowRunEnded() {
  where_->setText(QStringLiteral("运行已结束。按 F11 单步运行，按 F12 慢速运行。"));
  // The called script's text stays on view; only its executing-line mark goes.
  calledView_->ClearMark(LineMark::Executing);
}

void StepWindow::AddGroup(const QString& title, const VariableTable& table) {
  auto* group = new QTreeWidgetItem(variables_, {title});
  // The group's key is its bare title, the key checked against collapsed_ at the end.
  group->setData(0, Qt::UserRole, title);
  group->setFirstColumnSpanned(true);
  table.ForEachVariable([&](const Variable& variable) {
    const QString name = FromGbk(variable.GetName());
    auto* item = new QTreeWidgetItem(group, {name});
    const QString key = title + QLatin1Char('/') + name;
    item->setData(0, Qt::UserRole, key);
    const int32_t count = variable.Count();
    // Zero members show an empty value and one member shows that member; neither gets child rows.
    if (count <= 1) {
      item->setText(1, count == 1 ? FromGbk(variable.GetMember(1)) : QString());
      return;
    }
    item->setText(1, QStringLiteral("数组，%1 个成员").arg(count));
    // Members are numbered from 1. With 600 members, rows name.1 to name.500 are made, then one
    // "…" row stands for the other 100.
    for (int32_t i = 1; i <= std::min<int32_t>(count, kMembersShown); ++i)
      new QTreeWidgetItem(item, {name + QLatin1Char('.') + QString::number(i), FromGbk(variable.GetMember(i))});
    if (count > kMembersShown) new QTreeWidgetItem(item, {QStringLiteral("…"), QString()});
    // Arrays start closed unless this key was opened before; the group below starts open unless it
    // was closed before.
    item->setExpanded(expanded_.contains(key));
  });
  group->setExpanded(!collapsed_.contains(title));
}

bool StepWindow::ShowCalledScript(const std::string& name, int line) {
  // The text is read again only for another script or after the view was hidden; otherwise only
  // the mark moves to the new line.
  if (name != calledName_ || calledView_->isHidden()) {
    const CalledScript script = ReadCalledScript(name);
    calledName_ = name;
    calledCompiled_ = script.compiled;
    // Made writable just while the text is replaced, then read-only again as in the constructor.
    calledView_->setReadOnly(false);
    // A compiled script leaves the view empty, and the next line hides it.
    calledView_->SetText(script.compiled ? std::string() : script.text);
    calledView_->setReadOnly(true);
    calledView_->setVisible(!script.compiled);
  }
  // calledCompiled_ holds the result of the last read, so a compiled script stays unmarked until
  // another script is loaded.
  if (calledCompiled_) return false;
  calledView_->MarkLine(LineMark::Executing, line);
  return true;
}

}  // namespace tavrel
