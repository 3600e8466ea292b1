// Keeps what a turtle panel shows during a run as an animated GIF: a frame each time the
// panel repaints (at most about 60 a second), each one holding only the pixels that
// changed since the frame before, and a pause on the finished drawing before the
// animation starts again. giflib writes the file as the frames come, so a long run needs
// no more memory than one frame.
#pragma once

#include <QImage>
#include <QRect>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "turtle_core/turtle_panel.h"

struct GifFileType;

namespace tavrel {

class GifRecorder : public TurtleDisplay {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the finished drawing stays before the animation starts again, and the
  // shortest time a frame is shown (browsers show frames of less than 20 ms for 100 ms).
  static constexpr int kEndPauseCentiseconds = 300;
  static constexpr int kShortestFrameCentiseconds = 2;

  // Records `panel`, passing every repaint on to `shown` (the window that shows the
  // panel; nullptr without one). Call Start to begin and Finish to end.
  GifRecorder(TurtlePanel& panel, TurtleDisplay* shown);
  ~GifRecorder() override;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Creates the file (a file-system path) and takes the panel as it is now as the first
  // frame. False when the file cannot be created.
  bool Start(const std::string& path);
  // Takes the panel as it is now as the last frame, writes the pause and closes the file.
  // False when any write failed.
  bool Finish();
  bool Recording() const { return file_ != nullptr; }
  // Frames written or waiting to be written so far.
  int FrameCount() const { return frameCount_; }

  // TurtleDisplay.
  void PaintNow(const PixelRect& area) override;
  void ScheduleRepaint() override;

 private:
  struct Frame;

  void Capture();
  void TakeFrame(Clock::time_point at);
  void WritePending(int delayCentiseconds);
  int CentisecondsSinceStart(Clock::time_point at) const;

  TurtlePanel& panel_;
  TurtleDisplay* shown_;
  GifFileType* file_ = nullptr;
  bool failed_ = false;
  // What the panel shows now, and what the frames written so far add up to.
  QImage current_;
  QImage recorded_;
  // A change of current_ not yet taken as a frame (it came too soon after the last one),
  // and when it came.
  bool untaken_ = false;
  Clock::time_point untakenAt_;
  Clock::time_point start_;
  Clock::time_point lastFrameAt_;
  QTimer flushTimer_;
  // The last frame taken waits until the next one says how long it stays.
  std::unique_ptr<Frame> pending_;
  int frameCount_ = 0;
};

}  // namespace tavrel
