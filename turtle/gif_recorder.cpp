#include "turtle/gif_recorder.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <unordered_map>

namespace tavrel {

namespace {

using namespace std::chrono_literals;

constexpr auto kShortestFrame = std::chrono::milliseconds(GifRecorder::kShortestFrameCentiseconds * 10);
constexpr int kMaxColours = 256;

int PowerOfTwoAtLeast(int n) {
  int size = 2;
  while (size < n) size *= 2;
  return size;
}

GifColorType ColourOf(QRgb pixel) {
  return GifColorType{static_cast<GifByteType>(qRed(pixel)), static_cast<GifByteType>(qGreen(pixel)),
                      static_cast<GifByteType>(qBlue(pixel))};
}

}  // namespace

struct GifRecorder::Frame {
  QRect rect;
  std::vector<GifColorType> colours;
  int transparent = NO_TRANSPARENT_COLOR;
  std::vector<GifByteType> indices;  // rect.width() × rect.height(), row by row
  int atCentiseconds = 0;            // from the start of the recording
};

GifRecorder::GifRecorder(TurtlePanel& panel, TurtleDisplay* shown) : panel_(panel), shown_(shown) {
  // Changes the panel leaves for a later repaint become a frame when the event loop runs
  // next (during 延迟, a dialog, or the end of the run), as a window would show them then.
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(0);
  QObject::connect(&flushTimer_, &QTimer::timeout, [this] { panel_.FlushDisplay(); });
}

GifRecorder::~GifRecorder() {
  if (file_) Finish();
}

bool GifRecorder::Start(const std::string& path) {
  if (file_) return false;
  if (!output_.Open(path)) return false;
  int error = 0;
  file_ = EGifOpenFileHandle(output_.Descriptor(), &error);
  if (!file_) {
    output_.Discard();
    return false;
  }
  // giflib closes the descriptor with the file.
  output_.ReleaseDescriptor();
  failed_ = false;
  frameCount_ = 0;
  pending_.reset();
  untaken_ = false;
  steps_ = 0;
  stepsPerFrame_ = kFirstStepsPerFrame;
  progressFrames_ = 0;
  lastFrameMs_ = 0;
  const int width = std::min(panel_.Width(), 65535), height = std::min(panel_.Height(), 65535);
  EGifSetGifVersion(file_, true);
  if (EGifPutScreenDesc(file_, width, height, 8, 0, nullptr) == GIF_ERROR) failed_ = true;
  // The application extension that makes browsers play the animation again and again.
  static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(file_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, sizeof kNetscape, kNetscape) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(file_) == GIF_ERROR)
    failed_ = true;

  // Every drawing step reaches the recorder, which passes them on to the window no more
  // often than the panel did.
  panelFrameInterval_ = panel_.FrameInterval();
  panel_.SetFrameInterval(0);
  current_ = QImage(width, height, QImage::Format_RGB32);
  recorded_ = QImage();
  capturedSinceFrame_ = lastArea_ = shownArea_ = QRect();
  lastFrameAt_ = lastShown_ = Clock::now();
  Capture(current_.rect());
  TakeFrame(lastFrameAt_, Reason::Time);
  return true;
}

bool GifRecorder::Finish() {
  if (!file_) return false;
  flushTimer_.stop();
  const Clock::time_point now = Clock::now();
  if (untaken_ && now - untakenAt_ >= kShortestFrame) TakeFrame(untakenAt_, Reason::Time);
  // Every change reached PaintNow as it was drawn; only the place the sprite last left
  // is still to be taken.
  Capture(QRect());
  TakeFrame(now, Reason::Time);
  if (pending_) WritePending(kEndPauseCentiseconds);
  int error = 0;
  if (EGifCloseFile(file_, &error) == GIF_ERROR) failed_ = true;
  file_ = nullptr;
  if (failed_ || !output_.Commit()) {
    output_.Discard();
    failed_ = true;
  }
  StopRecording();
  return !failed_;
}

void GifRecorder::StopRecording() {
  panel_.SetFrameInterval(panelFrameInterval_);
  current_ = recorded_ = QImage();
  pending_.reset();
}

void GifRecorder::PaintNow(const QRect& area) {
  const Clock::time_point now = Clock::now();
  if (file_) {
    // A state the drawing rested in before this change is a frame of its own, shown for
    // as long as it rested.
    if (untaken_ && now - untakenAt_ >= kShortestFrame) TakeFrame(untakenAt_, Reason::Time);
    Capture(area);
    if (!untaken_) changingSince_ = now;
    untaken_ = true;
    untakenAt_ = now;
    ++steps_;
    if (steps_ >= stepsPerFrame_) {
      TakeFrame(now, Reason::Progress);
    } else if (now - changingSince_ >= kShortestFrame) {
      TakeFrame(now, Reason::Time);
    }
  }
  PassOnToWindow(area, now);
}

void GifRecorder::ScheduleRepaint() {
  if (file_) flushTimer_.start();
  if (shown_) shown_->ScheduleRepaint();
}

// The window gets the panel's own throttle: the changes of the last moments at once, and
// a repaint of the whole window later for those that came too soon after.
void GifRecorder::PassOnToWindow(const QRect& area, Clock::time_point now) {
  if (!shown_) return;
  if (!file_) {
    shown_->PaintNow(area);
    return;
  }
  shownArea_ |= area;
  if (now - lastShown_ >= std::chrono::milliseconds(panelFrameInterval_)) {
    const QRect shown = shownArea_;
    shownArea_ = QRect();
    lastShown_ = now;
    shown_->PaintNow(shown);
  } else {
    shown_->ScheduleRepaint();
  }
}

void GifRecorder::Capture(const QRect& area) {
  const QRect captured = (area | lastArea_) & current_.rect();
  lastArea_ = area;
  if (captured.isEmpty()) return;
  QPainter painter(&current_);
  panel_.Paint(painter, captured);
  capturedSinceFrame_ |= captured;
}

void GifRecorder::TakeFrame(Clock::time_point at, Reason reason) {
  untaken_ = false;
  steps_ = 0;
  const bool first = recorded_.isNull();
  const QRect region = capturedSinceFrame_;
  capturedSinceFrame_ = QRect();
  // The rectangle around every pixel that differs from what the frames so far show; they
  // differ nowhere outside what was captured since.
  QRect changed;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    const QRgb* now = reinterpret_cast<const QRgb*>(current_.constScanLine(y));
    if (first) {
      changed |= QRect(region.left(), y, region.width(), 1);
      continue;
    }
    const QRgb* before = reinterpret_cast<const QRgb*>(recorded_.constScanLine(y));
    int left = region.left(), right = region.right();
    while (left <= right && now[left] == before[left]) ++left;
    if (left > right) continue;
    while (now[right] == before[right]) --right;
    changed |= QRect(left, y, right - left + 1, 1);
  }
  if (changed.isEmpty()) return;

  int64_t gapMs = first ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(at - lastFrameAt_).count();
  if (reason == Reason::Progress) {
    gapMs = std::max<int64_t>(gapMs, kProgressFrameCentiseconds * 10);
    if (++progressFrames_ % kProgressFramesPerDoubling == 0 && stepsPerFrame_ < (1 << 24)) stepsPerFrame_ *= 2;
  }
  lastFrameAt_ = at;
  lastFrameMs_ += gapMs;

  auto frame = std::make_unique<Frame>();
  frame->rect = changed;
  // Rounded down, so that frames at least 20 ms apart stay at least 2 cs apart.
  frame->atCentiseconds = static_cast<int>(lastFrameMs_ / 10);
  if (!EncodeFrame(changed, *frame)) {
    failed_ = true;
    return;
  }
  if (first) recorded_ = QImage(current_.size(), current_.format());
  for (int y = changed.top(); y <= changed.bottom(); ++y) {
    std::memcpy(recorded_.scanLine(y) + changed.left() * sizeof(QRgb),
                current_.constScanLine(y) + changed.left() * sizeof(QRgb), sizeof(QRgb) * changed.width());
  }
  if (pending_) WritePending(frame->atCentiseconds - pending_->atCentiseconds);
  pending_ = std::move(frame);
  ++frameCount_;
}

// Pixels that stay as they were are transparent, so that the frame holds little more than
// what was drawn; the colours of the others make the frame's own colour table, or, beyond
// 255 colours, giflib's quantizer chooses them.
bool GifRecorder::EncodeFrame(const QRect& changed, Frame& frame) const {
  const bool first = recorded_.isNull();
  const size_t width = static_cast<size_t>(changed.width());
  auto forEachPixel = [&](auto&& visit) {
    size_t i = 0;
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
      const QRgb* now = reinterpret_cast<const QRgb*>(current_.constScanLine(y)) + changed.left();
      const QRgb* before = first ? nullptr : reinterpret_cast<const QRgb*>(recorded_.constScanLine(y)) + changed.left();
      for (size_t x = 0; x < width; ++x, ++i) visit(i, now[x] | 0xFF000000u, before && before[x] == now[x]);
    }
  };
  // Most neighbouring pixels share their colour: the last one found is tried first.
  std::unordered_map<QRgb, GifByteType> index;
  bool anyKept = false;
  bool tooMany = false;
  QRgb lastColour = 0;
  bool haveLast = false;
  forEachPixel([&](size_t, QRgb pixel, bool kept) {
    if (kept) {
      anyKept = true;
      return;
    }
    if (tooMany || (haveLast && pixel == lastColour)) return;
    lastColour = pixel;
    haveLast = true;
    index.emplace(pixel, 0);
    tooMany = index.size() > static_cast<size_t>(kMaxColours);
  });
  const int room = anyKept ? kMaxColours - 1 : kMaxColours;
  frame.indices.resize(width * static_cast<size_t>(changed.height()));
  if (!tooMany && static_cast<int>(index.size()) <= room) {
    for (auto& [pixel, slot] : index) {
      slot = static_cast<GifByteType>(frame.colours.size());
      frame.colours.push_back(ColourOf(pixel));
    }
    GifByteType lastSlot = 0;
    haveLast = false;
    forEachPixel([&](size_t i, QRgb pixel, bool kept) {
      if (kept) return;
      if (!haveLast || pixel != lastColour) {
        lastColour = pixel;
        lastSlot = index[pixel];
        haveLast = true;
      }
      frame.indices[i] = lastSlot;
    });
  } else {
    std::vector<GifByteType> red, green, blue;
    std::vector<size_t> where;
    forEachPixel([&](size_t i, QRgb pixel, bool kept) {
      if (kept) return;
      red.push_back(static_cast<GifByteType>(qRed(pixel)));
      green.push_back(static_cast<GifByteType>(qGreen(pixel)));
      blue.push_back(static_cast<GifByteType>(qBlue(pixel)));
      where.push_back(i);
    });
    int size = room;
    std::vector<GifByteType> chosen(where.size());
    std::vector<GifColorType> map(kMaxColours);
    if (GifQuantizeBuffer(static_cast<unsigned>(where.size()), 1, &size, red.data(), green.data(), blue.data(),
                          chosen.data(), map.data()) == GIF_ERROR)
      return false;
    frame.colours.assign(map.begin(), map.begin() + size);
    for (size_t j = 0; j < where.size(); ++j) frame.indices[where[j]] = chosen[j];
  }
  if (anyKept) {
    frame.transparent = static_cast<int>(frame.colours.size());
    frame.colours.push_back(GifColorType{0, 0, 0});
    forEachPixel([&](size_t i, QRgb, bool kept) {
      if (kept) frame.indices[i] = static_cast<GifByteType>(frame.transparent);
    });
  }
  return true;
}

void GifRecorder::WritePending(int delayCentiseconds) {
  Frame& frame = *pending_;
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, std::max(delayCentiseconds, kShortestFrameCentiseconds),
                               frame.transparent};
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  std::vector<GifColorType> colours = frame.colours;
  colours.resize(static_cast<size_t>(PowerOfTwoAtLeast(static_cast<int>(colours.size()))), GifColorType{0, 0, 0});
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  bool ok = map && EGifPutExtension(file_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR &&
            EGifPutImageDesc(file_, frame.rect.x(), frame.rect.y(), frame.rect.width(), frame.rect.height(), false,
                             map) != GIF_ERROR;
  for (int y = 0; ok && y < frame.rect.height(); ++y) {
    ok = EGifPutLine(file_, frame.indices.data() + static_cast<size_t>(y) * frame.rect.width(), frame.rect.width()) !=
         GIF_ERROR;
  }
  if (map) GifFreeMapObject(map);
  if (!ok) failed_ = true;
  pending_.reset();
}

}  // namespace tavrel
