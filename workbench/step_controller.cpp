#include "workbench/step_controller.h"

#include <QEventLoop>
#include <algorithm>

#include "engine/run.h"

namespace tavrel {

namespace {

// How often a waiting line looks at the stop flag, which the stop window's watch thread sets.
constexpr int kStopPollMs = 25;

}  // namespace

StepController::StepController(QObject* parent) : QObject(parent) {
  delay_.setSingleShot(true);
  connect(&delay_, &QTimer::timeout, this, &StepController::Next);
  stopWatch_.setInterval(kStopPollMs);
  connect(&stopWatch_, &QTimer::timeout, this, [this] {
    if (StopFlagIsSet()) Next();
  });
}

void StepController::Begin(Pace pace) {
  active_ = true;
  pace_ = pace;
}

void StepController::End() {
  active_ = false;
  Next();
}

void StepController::SetPace(Pace pace) {
  pace_ = pace;
  if (pace_ == Pace::Full) {
    Next();
  } else if (pace_ == Pace::Step) {
    delay_.stop();
  } else if (Waiting() && !delay_.isActive()) {
    StartDelay();
  }
}

void StepController::SetSlowDelay(int milliseconds) {
  slowDelay_ = std::max(milliseconds, 0);
  if (delay_.isActive()) StartDelay();
}

void StepController::StartDelay() { delay_.start(slowDelay_); }

void StepController::Next() {
  delay_.stop();
  released_ = true;
  if (loop_) loop_->quit();
}

void StepController::BeforeLine(const LinePosition& position) {
  if (!active_ || pace_ == Pace::Full || loop_ || StopFlagIsSet()) return;
  QEventLoop loop;
  loop_ = &loop;
  released_ = false;
  emit lineReached(position.callDepth, position.line);
  // What lineReached did may have ended the wait already (a Next, a stop).
  if (!released_ && active_ && !StopFlagIsSet()) {
    if (pace_ == Pace::Slow) StartDelay();
    stopWatch_.start();
    loop.exec();
  }
  stopWatch_.stop();
  delay_.stop();
  loop_ = nullptr;
}

}  // namespace tavrel
