// The turtle panel: geometry, movement with the three edge behaviours, the pen, the
// properties, clearing, a new size and painting.
#include "turtle/turtle_panel.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <limits>

#include "turtle/panel_state.h"

namespace tavrel {

// --- Numbers -----------------------------------------------------------------------------

int64_t RoundToPixel(double value) {
  if (std::isnan(value)) return std::numeric_limits<int32_t>::min();
  double r = value >= 0 ? value + 0.5 : value - 0.5;
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483648LL;
  return static_cast<int64_t>(r);
}

int64_t TruncateSaturated(double value) {
  if (std::isnan(value)) return std::numeric_limits<int32_t>::min();
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483648LL;
  return static_cast<int64_t>(value);
}

double Wrap360(double angle) {
  double r = std::fmod(angle, 360.0);
  if (r < 0) r += 360.0;
  return r;
}

namespace {

bool Inside(const PanelState& s, double x, double y) {
  return x >= -s.halfWidth && x <= s.halfWidth && y >= -s.halfHeight && y <= s.halfHeight;
}

// The heading from (cx, cy) to (px, py), as 取点角度 gives it.
double HeadingBetween(double cx, double cy, double px, double py) {
  double m;
  if (px == cx) {
    if (py == cy) return 0;
    m = py > cy ? 90 : -90;
  } else {
    m = std::atan((py - cy) / (px - cx)) / kRadiansPerDegree;
    if (px < cx) m = std::fmod(m + 180, 360);
  }
  double r = 90 - m;
  if (r < 0) r += 360;
  return r;
}

ColorValue AvoidKey(ColorValue colour) {
  colour &= 0xFFFFFF;
  if (colour == kKeyColor) colour = (colour & 0x00FFFF) | ((((colour >> 16) + 1) & 0xFF) << 16);
  return colour;
}

// The four edges of the turtle plane, in the order a move tests them: right, left, top,
// bottom. An edge lies at side * half the canvas on its axis (x for a vertical edge).
struct PlaneEdge {
  bool vertical;
  double side;
};
constexpr PlaneEdge kPlaneEdges[] = {{true, 1}, {true, -1}, {false, 1}, {false, -1}};

// One straight move with edge handling (nested for the wrapped continuations).
void Move(PanelState& s, double d) {
  if (s.depth > 32 || !std::isfinite(d)) return;
  ++s.depth;
  const double sx = s.x, sy = s.y;
  const double a = (90 - s.heading) * kRadiansPerDegree;
  const double tx = sx + d * std::cos(a), ty = sy + d * std::sin(a);
  if (s.mode == EdgeMode::Window || Inside(s, tx, ty)) {
    s.x = tx;
    s.y = ty;
    Stroke(s, sx, sy, tx, ty);
  } else {
    // In Wrap the first edge that the move crosses continues it on the opposite side; in
    // Fence the turtle stops on the last one.
    for (const PlaneEdge& edge : kPlaneEdges) {
      // "along" is the edge's own axis, "across" the other one.
      const double halfAlong = edge.vertical ? s.halfWidth : s.halfHeight;
      const double halfAcross = edge.vertical ? s.halfHeight : s.halfWidth;
      const double from = edge.vertical ? sx : sy, to = edge.vertical ? tx : ty;
      const double fromAcross = edge.vertical ? sy : sx, toAcross = edge.vertical ? ty : tx;
      const double at = edge.side * halfAlong;
      if (edge.side > 0 ? !(to > at) : !(to < at)) continue;
      const double cross = fromAcross + (toAcross - fromAcross) / (to - from) * (at - from);
      if (cross < -halfAcross || cross > halfAcross) continue;
      // The turtle stands at the crossing on this edge, or on the opposite one to go on.
      auto place = [&](double along) {
        s.x = edge.vertical ? along : cross;
        s.y = edge.vertical ? cross : along;
      };
      Stroke(s, sx, sy, edge.vertical ? at : cross, edge.vertical ? cross : at);
      if (s.mode == EdgeMode::Wrap) {
        place(-at);
        Move(s, (to - at) / (to - from) * d);
        break;
      }
      place(at);
    }
  }
  --s.depth;
}

void ResetTurtle(PanelState& s) {
  s.x = s.y = 0;
  s.heading = 0;
  s.virtualX = s.virtualY = 0;
  s.outside = false;
}

// Overlays the drawing on the composite image: every pixel of the layer that is not the
// key colour is copied.
void OverlayLayer(PanelState& s) {
  for (int row = 0; row < s.height; ++row) {
    const QRgb* from = reinterpret_cast<const QRgb*>(s.layer.constScanLine(row));
    QRgb* to = reinterpret_cast<QRgb*>(s.composite.scanLine(row));
    for (int column = 0; column < s.width; ++column)
      if (from[column] != kKeyPixel) to[column] = from[column];
  }
}

// The drawing erased, the canvas in the background colour, the turtle home.
void WipeCanvasAndSendHome(PanelState& s) {
  s.layer.fill(kKeyPixel);
  s.composite.fill(PixelOf(s.backgroundColor));
  s.eraserColor = s.backgroundColor;
  ResetTurtle(s);
  MarkAllDirty(s);
}

// Lines with a one-pixel pen, as the raster rule of the drawing surface has them: from
// the start pixel up to the end pixel, which is left out. Only the part on the canvas is
// walked, so a line from far off the canvas costs no more than its visible part.
void ThinLine(PanelState& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, QRgb colour, QRect& touched) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if (adx == 0 && ady == 0) return;
  const bool xMajor = adx >= ady;
  // Walk the major axis: step i (0 <= i < n) is at major = m0 + sm * i, minor =
  // n0 + floor((2 * i * dMinor + n) / (2 * n)).
  const int64_t n = xMajor ? adx : ady;
  const int64_t m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
  const int64_t sm = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t dMinor = xMajor ? dy : dx;
  const int64_t majorLimit = xMajor ? s.width : s.height, minorLimit = xMajor ? s.height : s.width;
  // Steps whose major coordinate is on the canvas.
  int64_t first = sm > 0 ? -m0 : m0 - (majorLimit - 1);
  int64_t last = sm > 0 ? majorLimit - 1 - m0 : m0;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, n - 1);
  if (first > last) return;
  // Narrow by the minor axis as well (approximately, then checked pixel by pixel).
  if (dMinor != 0) {
    double slope = static_cast<double>(dMinor) / static_cast<double>(n);
    double a = (-0.5 - static_cast<double>(n0)) / slope, b = (static_cast<double>(minorLimit) - 0.5 - n0) / slope;
    if (a > b) std::swap(a, b);
    a = std::floor(a) - 2;
    b = std::ceil(b) + 2;
    if (a > static_cast<double>(first)) first = static_cast<int64_t>(a);
    if (b < static_cast<double>(last)) last = static_cast<int64_t>(b);
    if (first > last) return;
  } else if (n0 < 0 || n0 >= minorLimit) {
    return;
  }
  const __int128 twoN = static_cast<__int128>(2) * n;
  __int128 numerator = static_cast<__int128>(2) * first * dMinor + n;
  __int128 q = numerator / twoN;
  __int128 r = numerator % twoN;
  if (r < 0) {
    r += twoN;
    q -= 1;
  }
  int64_t minor = n0 + static_cast<int64_t>(q);
  int64_t remainder = static_cast<int64_t>(r);
  const int64_t twoN64 = 2 * n, step = 2 * dMinor;
  int64_t major = m0 + sm * first;
  // The line is monotonic in both axes, so its first and last drawn pixels span its box.
  bool drawn = false;
  QPoint firstPixel, lastPixel;
  uchar* const compositeBits = s.composite.bits();
  uchar* const layerBits = s.layer.bits();
  const qsizetype compositeStride = s.composite.bytesPerLine(), layerStride = s.layer.bytesPerLine();
  for (int64_t i = first; i <= last; ++i) {
    if (minor >= 0 && minor < minorLimit) {
      const int px = static_cast<int>(xMajor ? major : minor), py = static_cast<int>(xMajor ? minor : major);
      reinterpret_cast<QRgb*>(compositeBits + py * compositeStride)[px] = colour;
      reinterpret_cast<QRgb*>(layerBits + py * layerStride)[px] = colour;
      if (!drawn) firstPixel = QPoint(px, py);
      lastPixel = QPoint(px, py);
      drawn = true;
    }
    major += sm;
    remainder += step;
    if (remainder >= twoN64) {
      remainder -= twoN64;
      ++minor;
    } else if (remainder < 0) {
      remainder += twoN64;
      --minor;
    }
  }
  if (drawn) touched = QRect(firstPixel, lastPixel).normalized();
}

// Cuts the segment to the rectangle (Liang-Barsky); false when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
                 double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const double ox = x0, oy = y0;
  x0 = ox + t0 * dx;
  y0 = oy + t0 * dy;
  x1 = ox + t1 * dx;
  y1 = oy + t1 * dy;
  return true;
}

void WideLine(PanelState& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, QRgb colour, int width,
              QRect& touched) {
  // The line is centred on the pixel centres; the part further than the pen's reach from
  // the canvas is cut off first, so that far-off points never reach the rasteriser.
  double ax = x0 + 0.5, ay = y0 + 0.5, bx = x1 + 0.5, by = y1 + 0.5;
  const double reach = width / 2.0 + 2;
  if (!ClipSegment(ax, ay, bx, by, -reach, -reach, s.width + reach, s.height + reach)) return;
  QPen pen(QColor::fromRgb(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  for (QImage* image : {&s.composite, &s.layer}) {
    QPainter painter(image);
    painter.setPen(pen);
    painter.drawLine(QPointF(ax, ay), QPointF(bx, by));
  }
  QRectF box = QRectF(QPointF(ax, ay), QPointF(bx, by)).normalized().adjusted(-reach, -reach, reach, reach);
  touched = box.toAlignedRect() & QRect(0, 0, s.width, s.height);
}

}  // namespace

// --- Internals ---------------------------------------------------------------------------

void MarkDirty(PanelState& s, const QRect& area) {
  if (!s.display || area.isEmpty()) return;
  s.dirty |= area & QRect(0, 0, s.width, s.height);
}

void MarkAllDirty(PanelState& s) {
  if (s.display) s.dirty = QRect(0, 0, s.width, s.height);
}

void ShowChanges(PanelState& s) {
  if (!s.display || s.dirty.isEmpty()) return;
  auto now = std::chrono::steady_clock::now();
  if (now - s.lastPaint >= s.frameInterval) {
    QRect area = s.dirty;
    s.dirty = QRect();
    s.lastPaint = now;
    s.display->PaintNow(area);
  } else if (!s.repaintScheduled) {
    s.repaintScheduled = true;
    s.display->ScheduleRepaint();
  }
}

void RequestRepaint(PanelState& s) {
  if (!s.display) return;
  if (s.visible) MarkDirty(s, SpriteArea(s));
  ShowChanges(s);
}

void DrawLinePixels(PanelState& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, QRgb colour, int width) {
  QRect touched;
  if (width <= 1)
    ThinLine(s, x0, y0, x1, y1, colour, touched);
  else
    WideLine(s, x0, y0, x1, y1, colour, width, touched);
  if (!touched.isEmpty()) {
    MarkDirty(s, touched);
    ShowChanges(s);
  }
}

void Stroke(PanelState& s, double ax, double ay, double bx, double by) {
  if (s.pen != PenState::Down) return;
  // A point that is not a finite number has no pixel: a line to it draws nothing.
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
  QRgb colour = PixelOf(s.eraser ? s.eraserColor : s.penColor);
  DrawLinePixels(s, PixelColumn(s, ax), PixelRow(s, ay), PixelColumn(s, bx), PixelRow(s, by), colour, s.penWidth);
}

void SetPositionQuietly(PanelState& s, double px, double py) {
  const double sx = s.x, sy = s.y;
  const bool out = !Inside(s, px, py);
  if (s.mode == EdgeMode::Fence && out) {
    if (px > s.halfWidth) px = s.halfWidth - 1;
    if (px < -s.halfWidth) px = -s.halfWidth;
    if (py > s.halfHeight) py = s.halfHeight;
    if (py < -s.halfHeight) py = 1 - s.halfHeight;
    s.x = s.virtualX = px;
    s.y = s.virtualY = py;
    s.outside = false;
    Stroke(s, sx, sy, px, py);
  } else if (s.mode == EdgeMode::Wrap && (out || s.outside)) {
    const double kept = s.heading;
    s.heading = HeadingBetween(s.virtualX, s.virtualY, px, py);
    Move(s, std::hypot(px - s.virtualX, py - s.virtualY));
    s.heading = kept;
    s.virtualX = px;
    s.virtualY = py;
    // A target on an edge line counts as inside, yet the move may have left the turtle on
    // the opposite edge, a canvas width or height away from it. The next point must then
    // be reached by a wrapped move too, never by a line straight across the canvas.
    s.outside = out || std::fabs(s.x - px) > s.halfWidth || std::fabs(s.y - py) > s.halfHeight;
  } else {
    s.x = s.virtualX = px;
    s.y = s.virtualY = py;
    s.outside = false;
    Stroke(s, sx, sy, px, py);
  }
}

void RebuildBackground(PanelState& s, bool withPicture) {
  const bool picture = withPicture && !s.pictureData.empty();
  if (!picture && s.eraser) return;
  s.composite.fill(PixelOf(s.backgroundColor));
  if (picture && !s.picture.isNull())
    DrawPictureLayout(s, s.picture, 0, 0, s.width, s.height, s.pictureLayout, false);
  OverlayLayer(s);
  s.eraserColor = s.backgroundColor;
  MarkAllDirty(s);
  ShowChanges(s);
}

// --- Creation, window and painting ---------------------------------------------------------

TurtlePanel::TurtlePanel(int width, int height) : state_(std::make_unique<PanelState>()) {
  PanelState& s = *state_;
  // The main window's design values, set before the first size so that it fills each image
  // once, the canvas with the background colour: a runner that draws one line pays for
  // little else.
  s.mode = EdgeMode::Wrap;
  s.penColorProperty = 0;
  s.penColor = s.fillColor = 0;
  s.backgroundProperty = s.backgroundColor = 0xC06000;
  s.penSizeProperty = s.penWidth = 1;
  Resize(width, height);
  LoadSpriteFrames(s);
}

TurtlePanel::~TurtlePanel() = default;

void TurtlePanel::SetDisplay(TurtleDisplay* display) {
  state_->display = display;
  state_->dirty = QRect();
  state_->repaintScheduled = false;
}

void TurtlePanel::Resize(int width, int height) {
  PanelState& s = *state_;
  s.width = std::max(width, 1);
  s.height = std::max(height, 1);
  s.originX = s.halfWidth = s.width / 2;
  s.originY = s.halfHeight = s.height / 2;
  s.composite = QImage(s.width, s.height, QImage::Format_RGB32);
  s.layer = QImage(s.width, s.height, QImage::Format_RGB32);
  // The clear fills each new image once: the layer with the key colour and the composite
  // with the background colour, also with the eraser on, and then brings back the picture.
  ClearScreen();
}

int TurtlePanel::Width() const { return state_->width; }
int TurtlePanel::Height() const { return state_->height; }

void TurtlePanel::Paint(QPainter& painter, const QRect& area) const {
  const PanelState& s = *state_;
  QRect visible = area & QRect(0, 0, s.width, s.height);
  if (!visible.isEmpty()) painter.drawImage(visible.topLeft(), s.composite, visible);
  QPoint topLeft;
  QImage sprite = TurnedSprite(s, topLeft);
  if (!sprite.isNull() && QRect(topLeft, sprite.size()).intersects(visible)) {
    painter.save();
    painter.setClipRect(visible);
    painter.drawImage(topLeft, sprite);
    painter.restore();
  }
  s.repaintScheduled = false;
}

QImage TurtlePanel::RenderWithSprite() const {
  const PanelState& s = *state_;
  QImage out = s.composite.copy();
  QPoint topLeft;
  QImage sprite = TurnedSprite(s, topLeft);
  if (sprite.isNull()) return out;
  for (int j = 0; j < sprite.height(); ++j) {
    int row = topLeft.y() + j;
    if (row < 0 || row >= s.height) continue;
    const QRgb* from = reinterpret_cast<const QRgb*>(sprite.constScanLine(j));
    QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(row));
    for (int i = 0; i < sprite.width(); ++i) {
      int column = topLeft.x() + i;
      if (column >= 0 && column < s.width && qAlpha(from[i]) != 0) to[column] = from[i] | 0xFF000000u;
    }
  }
  return out;
}

void TurtlePanel::FlushDisplay() {
  PanelState& s = *state_;
  if (!s.display || s.dirty.isEmpty()) return;
  QRect area = s.dirty;
  s.dirty = QRect();
  s.lastPaint = std::chrono::steady_clock::now();
  s.display->PaintNow(area);
}

void TurtlePanel::SetFrameInterval(int milliseconds) {
  state_->frameInterval = std::chrono::milliseconds(std::max(milliseconds, 0));
}

int TurtlePanel::FrameInterval() const { return static_cast<int>(state_->frameInterval.count()); }

const QImage& TurtlePanel::CompositeImage() const { return state_->composite; }
const QImage& TurtlePanel::StrokeLayer() const { return state_->layer; }

// --- Movement ------------------------------------------------------------------------------

void TurtlePanel::Forward(double distance) {
  PanelState& s = *state_;
  RequestRepaint(s);
  Move(s, distance);
  RequestRepaint(s);
  s.virtualX = s.x;
  s.virtualY = s.y;
  s.outside = false;
}

void TurtlePanel::Back(double distance) { Forward(-distance); }

void TurtlePanel::TurnRight(double angle) { SetHeading(state_->heading + angle); }
void TurtlePanel::TurnLeft(double angle) { SetHeading(state_->heading - angle); }

void TurtlePanel::SetHeading(double angle) {
  PanelState& s = *state_;
  RequestRepaint(s);
  s.heading = Wrap360(angle);
  RequestRepaint(s);
}

double TurtlePanel::GetHeading() const { return state_->heading; }

void TurtlePanel::SetPosition(double x, double y) {
  PanelState& s = *state_;
  RequestRepaint(s);
  SetPositionQuietly(s, x, y);
  RequestRepaint(s);
}

void TurtlePanel::Home() {
  PanelState& s = *state_;
  s.outside = false;
  SetPosition(0, 0);
  SetHeading(0);
}

namespace {
double CutToMicros(double value) {
  double u = value * 1000000;
  u = u > 0 ? std::floor(u) : std::ceil(u);
  double r = u * 0.000001;
  return r == 0 ? 0.0 : r;
}
}  // namespace

double TurtlePanel::GetX() const { return CutToMicros(state_->x); }
double TurtlePanel::GetY() const { return CutToMicros(state_->y); }
double TurtlePanel::X() const { return state_->x; }
double TurtlePanel::Y() const { return state_->y; }

double TurtlePanel::Towards(double x, double y) const { return HeadingBetween(state_->x, state_->y, x, y); }

// --- Pen and canvas ------------------------------------------------------------------------

void TurtlePanel::PenDown() { state_->pen = PenState::Down; }

void TurtlePanel::PenUp() {
  if (state_->pen == PenState::Down) state_->pen = PenState::Up;
}

PenState TurtlePanel::Pen() const { return state_->pen; }

void TurtlePanel::SetEraser(bool on) {
  state_->eraser = on;
  state_->pen = PenState::Down;
}

bool TurtlePanel::Eraser() const { return state_->eraser; }

void TurtlePanel::ClearScreen() {
  PanelState& s = *state_;
  WipeCanvasAndSendHome(s);
  if (!s.pictureData.empty()) RebuildBackground(s, true);
  ShowChanges(s);
}

// --- Properties ----------------------------------------------------------------------------

ColorValue TurtlePanel::PenColor() const { return state_->penColorProperty; }

void TurtlePanel::SetPenColor(ColorValue colour) {
  PanelState& s = *state_;
  s.penColorProperty = colour;
  if (!s.eraser) s.penColor = s.fillColor = AvoidKey(colour);
}

ColorValue TurtlePanel::BackgroundColor() const { return state_->backgroundProperty; }

void TurtlePanel::SetBackgroundColor(ColorValue colour) {
  PanelState& s = *state_;
  if (colour == s.backgroundProperty) return;
  s.backgroundProperty = colour;
  if (!s.pictureData.empty()) {
    // Used at the next rebuild.
    s.backgroundColor = colour & 0xFFFFFF;
  } else if (!s.eraser) {
    s.backgroundColor = colour & 0xFFFFFF;
    RebuildBackground(s, false);
  }
}

int32_t TurtlePanel::PenSize() const { return state_->penSizeProperty; }

void TurtlePanel::SetPenSize(int32_t size) {
  PanelState& s = *state_;
  if (size <= 0 || size >= 65535) size = 1;
  s.penSizeProperty = s.penWidth = size;
  s.eraserColor = s.backgroundColor;
}

int32_t TurtlePanel::DrawingMode() const { return static_cast<int32_t>(state_->mode); }

void TurtlePanel::SetDrawingMode(int32_t mode) {
  PanelState& s = *state_;
  if (mode == 1) {
    WipeCanvasAndSendHome(s);
    s.mode = EdgeMode::Wrap;
    RebuildBackground(s, true);
    ShowChanges(s);
  } else {
    s.mode = mode == 2 ? EdgeMode::Window : EdgeMode::Fence;
  }
}

}  // namespace tavrel
