#include "turtle/gif_recorder.h"

#include "turtle/canvas_image.h"

#include <fcntl.h>
#include <unistd.h>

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
  // Opened here rather than by giflib, which creates the file readable by its owner only:
  // the animation is meant to be shared (a web page, a class folder), so it gets the same
  // permissions as any other file the program writes (0666 less the umask).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  int error = 0;
  file_ = EGifOpenFileHandle(fd, &error);
  if (!file_) {
    ::close(fd);
    return false;
  }
  failed_ = false;
  frameCount_ = 0;
  pending_.reset();
  untaken_ = false;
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

  current_ = QImage(width, height, QImage::Format_RGB32);
  current_.fill(Qt::white);
  recorded_ = QImage();
  start_ = lastFrameAt_ = Clock::now();
  Capture();
  TakeFrame(start_);
  return true;
}

bool GifRecorder::Finish() {
  if (!file_) return false;
  flushTimer_.stop();
  Capture();
  const Clock::time_point now = Clock::now();
  TakeFrame(std::max(untaken_ ? untakenAt_ : now, lastFrameAt_ + kShortestFrame));
  if (pending_) WritePending(kEndPauseCentiseconds);
  int error = 0;
  if (EGifCloseFile(file_, &error) == GIF_ERROR) failed_ = true;
  file_ = nullptr;
  current_ = recorded_ = QImage();
  return !failed_;
}

void GifRecorder::PaintNow(const PixelRect& area) {
  if (file_) {
    const Clock::time_point now = Clock::now();
    // A change that came too soon after the frame before it becomes a frame of its own
    // before this one is drawn over it, at the time it came or as soon as a frame may be.
    if (untaken_ && now - lastFrameAt_ >= kShortestFrame) TakeFrame(std::max(untakenAt_, lastFrameAt_ + kShortestFrame));
    Capture();
    if (now - lastFrameAt_ >= kShortestFrame) {
      TakeFrame(now);
    } else if (!untaken_) {
      untaken_ = true;
      untakenAt_ = now;
    }
  }
  if (shown_) shown_->PaintNow(area);
}

void GifRecorder::ScheduleRepaint() {
  if (file_) flushTimer_.start();
  if (shown_) shown_->ScheduleRepaint();
}

// The whole panel, not only the area of the repaint: the panel leaves the erasing of a
// sprite that moved during a repaint to the later repaint of the whole window.
void GifRecorder::Capture() {
  current_.fill(Qt::white);
  QPainter painter(&current_);
  PaintPanel(painter, panel_, current_.rect());
}

int GifRecorder::CentisecondsSinceStart(Clock::time_point at) const {
  // Rounded down, so that frames at least 20 ms apart stay at least 2 cs apart.
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(at - start_).count() / 10);
}

void GifRecorder::TakeFrame(Clock::time_point at) {
  untaken_ = false;
  const bool first = recorded_.isNull();
  // The rectangle around every pixel that differs from what the frames so far show.
  QRect changed;
  for (int y = 0; y < current_.height(); ++y) {
    const QRgb* now = reinterpret_cast<const QRgb*>(current_.constScanLine(y));
    if (!first && std::memcmp(now, recorded_.constScanLine(y), sizeof(QRgb) * current_.width()) == 0) continue;
    const QRgb* before = first ? nullptr : reinterpret_cast<const QRgb*>(recorded_.constScanLine(y));
    int left = 0, right = current_.width() - 1;
    if (before) {
      while (now[left] == before[left]) ++left;
      while (now[right] == before[right]) --right;
    }
    changed |= QRect(left, y, right - left + 1, 1);
  }
  if (changed.isEmpty()) return;
  lastFrameAt_ = at;

  auto frame = std::make_unique<Frame>();
  frame->rect = changed;
  frame->atCentiseconds = CentisecondsSinceStart(at);
  // Pixels that stay as they were are transparent, so that the frame holds little more
  // than the new line; the colours of the others make the frame's own colour table, or,
  // beyond 255 colours, giflib's quantizer chooses them.
  std::vector<QRgb> pixels;
  std::vector<bool> keep;
  pixels.reserve(static_cast<size_t>(changed.width()) * changed.height());
  for (int y = changed.top(); y <= changed.bottom(); ++y) {
    const QRgb* now = reinterpret_cast<const QRgb*>(current_.constScanLine(y));
    const QRgb* before = first ? nullptr : reinterpret_cast<const QRgb*>(recorded_.constScanLine(y));
    for (int x = changed.left(); x <= changed.right(); ++x) {
      keep.push_back(before && before[x] == now[x]);
      pixels.push_back(now[x] | 0xFF000000u);
    }
  }
  const bool anyKept = std::find(keep.begin(), keep.end(), true) != keep.end();
  const int room = anyKept ? kMaxColours - 1 : kMaxColours;
  std::unordered_map<QRgb, GifByteType> index;
  for (size_t i = 0; i < pixels.size() && static_cast<int>(index.size()) <= room; ++i) {
    if (!keep[i]) index.emplace(pixels[i], 0);
  }
  frame->indices.resize(pixels.size());
  if (static_cast<int>(index.size()) <= room) {
    for (auto& [pixel, slot] : index) {
      slot = static_cast<GifByteType>(frame->colours.size());
      frame->colours.push_back(ColourOf(pixel));
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (!keep[i]) frame->indices[i] = index[pixels[i]];
    }
  } else {
    std::vector<GifByteType> red, green, blue;
    std::vector<size_t> where;
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (keep[i]) continue;
      red.push_back(static_cast<GifByteType>(qRed(pixels[i])));
      green.push_back(static_cast<GifByteType>(qGreen(pixels[i])));
      blue.push_back(static_cast<GifByteType>(qBlue(pixels[i])));
      where.push_back(i);
    }
    int size = room;
    std::vector<GifByteType> chosen(where.size());
    std::vector<GifColorType> map(kMaxColours);
    if (GifQuantizeBuffer(static_cast<unsigned>(where.size()), 1, &size, red.data(), green.data(), blue.data(),
                          chosen.data(), map.data()) == GIF_ERROR) {
      failed_ = true;
      return;
    }
    frame->colours.assign(map.begin(), map.begin() + size);
    for (size_t j = 0; j < where.size(); ++j) frame->indices[where[j]] = chosen[j];
  }
  if (anyKept) {
    frame->transparent = static_cast<int>(frame->colours.size());
    frame->colours.push_back(GifColorType{0, 0, 0});
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (keep[i]) frame->indices[i] = static_cast<GifByteType>(frame->transparent);
    }
  }

  if (first) recorded_ = current_.copy();
  for (int y = changed.top(); y <= changed.bottom(); ++y) {
    std::memcpy(recorded_.scanLine(y) + changed.left() * sizeof(QRgb),
                current_.constScanLine(y) + changed.left() * sizeof(QRgb), sizeof(QRgb) * changed.width());
  }
  if (pending_) WritePending(frame->atCentiseconds - pending_->atCentiseconds);
  pending_ = std::move(frame);
  ++frameCount_;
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
