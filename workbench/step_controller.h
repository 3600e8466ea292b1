// A run that waits before each line: one line a press (stepping) or one line every so many
// milliseconds (a slow run). It is the engine's line observer for such a run; while it
// waits the events go on, so the windows stay live, the learner can switch between the two
// paces, and the stop window's 终止 ends the run. A run at full speed has no observer.
#pragma once

#include <QObject>
#include <QTimer>

#include "engine/inspection.h"

class QEventLoop;

namespace tavrel {

class StepController : public QObject, public LineObserver {
  Q_OBJECT

 public:
  // Step: one line a press; Slow: one line every SlowDelay; Full: the rest of the run at
  // full speed, as a run without the controller goes.
  enum class Pace { Step, Slow, Full };

  // The slow run's delays the window offers, in milliseconds, and the first one chosen.
  static constexpr int kSlowDelays[] = {100, 250, 500, 1000, 2000};
  static constexpr int kDefaultSlowDelay = 500;

  explicit StepController(QObject* parent = nullptr);

  // Marks the run that starts now as one this controller paces; End after it.
  void Begin(Pace pace);
  void End();
  bool Active() const { return active_; }

  Pace CurrentPace() const { return pace_; }
  // Takes effect at once, also while a line waits: stepping holds it until Next, a slow
  // run lets it go after the delay.
  void SetPace(Pace pace);
  int SlowDelay() const { return slowDelay_; }
  void SetSlowDelay(int milliseconds);

  // Lets the waiting line run now, in either pace.
  void Next();
  // True while a line waits.
  bool Waiting() const { return loop_ != nullptr; }

  void BeforeLine(const LinePosition& position) override;

 signals:
  // A line is about to run and waits; RunningScripts and GlobalVariables show the state.
  void lineReached(int callDepth, int line);

 private:
  void StartDelay();

  bool active_ = false;
  Pace pace_ = Pace::Step;
  int slowDelay_ = kDefaultSlowDelay;
  QEventLoop* loop_ = nullptr;
  bool released_ = false;
  QTimer delay_;
  QTimer stopWatch_;
};

}  // namespace tavrel
