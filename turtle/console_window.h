// The console window: manual controls for the turtle, the output of script runs and the
// hint bar with a built-in's reference text. The turtle built-ins keep its pen, eraser,
// colour, size and mode controls in step through the ConsoleLink it implements.
//
// This is the window's content; the workbench puts it into a window frame, places it and
// minimises it instead of closing it.
#pragma once

#include <QObject>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

#include "turtle_core/console_link.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace tavrel {

class TurtlePanel;

// Lets an edit box take, as typed characters, only those of a fixed set, and at most
// `limit` characters in all (0: no limit). Control keys, shortcuts and text set by the
// program pass unchecked; an input method's committed text keeps only the allowed
// characters. With a limit, pasted text goes in whatever its characters, cut to the room
// that is left, and nothing can be dropped into the box.
class TypedCharacterFilter : public QObject {
 public:
  TypedCharacterFilter(QString allowed, int limit, QObject* parent);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString Filtered(const QString& typed, int room) const;

  QString allowed_;  // empty: every character
  int limit_;
};

// A button that shows a colour value (0x00BBGGRR) and lets the user pick another.
class ColorPickerButton : public QPushButton {
  Q_OBJECT

 public:
  explicit ColorPickerButton(QWidget* parent);
  int32_t Value() const { return value_; }
  // Shows the value; the change callback is not called.
  void SetValue(int32_t value);
  // Called with the new value after the user picked a colour.
  void SetChangeHandler(std::function<void(int32_t)> handler) { changed_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Pick();

  int32_t value_ = 0;
  std::function<void(int32_t)> changed_;
};

class ConsoleWindow : public QWidget, public ConsoleLink {
  Q_OBJECT

 public:
  // The panel is not owned and must outlive the window.
  explicit ConsoleWindow(TurtlePanel* panel, QWidget* parent = nullptr);

  // The output box "编辑框控台输出": emptied at the start of a run, appended to by the run
  // messages and by 控台输出. Line ends may be CR LF.
  void ClearOutput();
  void AppendOutput(const QString& text);
  // Brings the tab "控台输出" to the front.
  void ShowOutputTab();
  // Replaces the text of the hint box "编辑框提示栏" and brings the tab "提示栏" to the front.
  void ShowHint(const QString& text);
  // Replaces the text of the hint box and leaves the tabs as they are (the console output
  // of a run stays in front).
  void SetHintText(const QString& text);

  // The action of "超级按钮画布清除", also run by F4 and before every script run. Only the
  // button itself moves the keyboard focus afterwards.
  void ClearAndHome();

  // The step of the manual buttons: the number written in "编辑框行动数值", read at each use.
  double StepValue() const;

  // ConsoleLink: what the turtle built-ins keep in step. None of these runs the control's
  // own action or moves the keyboard focus.
  void SetPenDownTick(bool ticked) override;
  void SetEraserTick(bool ticked) override;
  void SetPenColorPicker(int32_t colour) override;
  void SetBackgroundColorPicker(int32_t colour) override;
  void SetPenSizeText(const std::string& text) override;
  void SelectDrawingMode(int32_t index) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createWidgets();
  void createActions();
  void PlacePageControls(QWidget* page);
  void ShowTab(int index);
  // Every action ends by giving the keyboard focus to the step box, so that its arrow keys
  // work at once.
  void FocusStepBox();
  void StepForward();
  void StepBack();
  void StepLeft();
  void StepRight();
  void PenTickClicked(bool ticked);
  void EraserTickClicked(bool ticked);
  void PenSizeEdited(const QString& text);
  bool StepBoxKey(QKeyEvent* key);

  TurtlePanel* panel_;
  QTabWidget* tabs_ = nullptr;
  QWidget* controlPage_ = nullptr;
  QWidget* outputPage_ = nullptr;
  QWidget* hintPage_ = nullptr;
  QPushButton* forwardButton_ = nullptr;
  QPushButton* leftButton_ = nullptr;
  QLineEdit* stepBox_ = nullptr;
  QPushButton* rightButton_ = nullptr;
  QPushButton* backButton_ = nullptr;
  QLabel* backgroundLabel_ = nullptr;
  ColorPickerButton* backgroundPicker_ = nullptr;
  QLabel* penColorLabel_ = nullptr;
  ColorPickerButton* penColorPicker_ = nullptr;
  QLabel* penSizeLabel_ = nullptr;
  QLineEdit* penSizeBox_ = nullptr;
  QLabel* modeLabel_ = nullptr;
  QComboBox* modeBox_ = nullptr;
  QCheckBox* penDownTick_ = nullptr;
  QCheckBox* eraserTick_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QPlainTextEdit* outputBox_ = nullptr;
  QPlainTextEdit* hintBox_ = nullptr;
  qint64 lastOutputPaint_ = 0;
};

}  // namespace tavrel
