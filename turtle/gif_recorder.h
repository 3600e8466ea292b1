// Keeps what a turtle panel shows during a run as an animated GIF, so that the animation
// shows the drawing grow. Frames come by time and by drawing progress:
// - a run that draws in pauses (延迟, a slow run) gives a frame for each state the drawing
//   rested in, shown as long as it rested: the animation keeps the run's own timing;
// - a run that draws at full speed gives a frame every so many drawing steps, each shown
//   for kProgressFrameCentiseconds, so that a drawing made in a few milliseconds still
//   grows over a few seconds. The steps per frame double after every
//   kProgressFramesPerDoubling such frames, so that a long drawing still makes a short
//   animation.
// The finished drawing stays kEndPauseCentiseconds before the animation starts again.
// Each frame holds only the pixels that changed since the frame before, and only the
// areas the panel repainted are compared. giflib writes the frames as they come, so a long
// run needs no more memory than the pictures themselves; the file replaces the one at the
// path only when it is complete.
#pragma once

#include <QImage>
#include <QRect>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/paths.h"
#include "turtle/turtle_panel.h"

struct GifFileType;

namespace tavrel {

class GifRecorder : public TurtleDisplay {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the finished drawing stays before the animation starts again, and the
  // shortest time a frame is shown (browsers show frames of less than 20 ms for 100 ms).
  static constexpr int kEndPauseCentiseconds = 300;
  static constexpr int kShortestFrameCentiseconds = 2;
  // A frame taken for the drawing's progress shows this long.
  static constexpr int kProgressFrameCentiseconds = 4;
  // The drawing steps (repaints of the panel) of the first progress frames, and after how
  // many progress frames that number doubles.
  static constexpr int kFirstStepsPerFrame = 6;
  static constexpr int kProgressFramesPerDoubling = 16;

  // Records `panel`, passing its repaints on to `shown` (the window that shows the panel;
  // nullptr without one) as often as the panel's own throttle would. Call Start to begin
  // and Finish to end.
  GifRecorder(TurtlePanel& panel, TurtleDisplay* shown);
  ~GifRecorder() override;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Starts the file (a file-system path) and takes the panel as it is now as the first
  // frame. False when the file cannot be made.
  bool Start(const std::string& path);
  // Takes the panel as it is now as the last frame, writes the pause and puts the file in
  // its place. False when any write failed; the path then keeps what it held.
  bool Finish();
  bool Recording() const { return file_ != nullptr; }
  // Frames written or waiting to be written so far.
  int FrameCount() const { return frameCount_; }

  // TurtleDisplay.
  void PaintNow(const QRect& area) override;
  void ScheduleRepaint() override;

 private:
  struct Frame;
  enum class Reason { Time, Progress };

  void Capture(const QRect& area);
  void TakeFrame(Clock::time_point at, Reason reason);
  bool EncodeFrame(const QRect& changed, Frame& frame) const;
  void WritePending(int delayCentiseconds);
  void PassOnToWindow(const QRect& area, Clock::time_point now);
  void StopRecording();

  TurtlePanel& panel_;
  TurtleDisplay* shown_;
  ReplacingFile output_;
  GifFileType* file_ = nullptr;
  bool failed_ = false;
  int panelFrameInterval_ = 0;
  // What the panel showed at its last repaint, and what the frames so far add up to; the
  // two differ only inside capturedSinceFrame_.
  QImage current_;
  QImage recorded_;
  QRect capturedSinceFrame_;
  // The last repaint's area: the panel leaves the erasing of a sprite that moved right
  // after a repaint to a later repaint of the whole window, so it is captured again.
  QRect lastArea_;
  // A repaint not yet taken as a frame, since when the drawing has been changing without
  // a frame, and the repaints since the last frame.
  bool untaken_ = false;
  Clock::time_point untakenAt_;
  Clock::time_point changingSince_;
  int steps_ = 0;
  int stepsPerFrame_ = kFirstStepsPerFrame;
  int progressFrames_ = 0;
  // The last frame's time on the clock and in the animation (milliseconds from its start).
  Clock::time_point lastFrameAt_;
  int64_t lastFrameMs_ = 0;
  // The window's share of the repaints.
  QRect shownArea_;
  Clock::time_point lastShown_;
  QTimer flushTimer_;
  // The last frame taken waits until the next one says how long it stays.
  std::unique_ptr<Frame> pending_;
  int frameCount_ = 0;
};

}  // namespace tavrel
