// Shapes around the turtle: outline ellipses drawn as polygons of turtle moves, filled
// ellipses and rectangles turned to the heading, outline rectangles, and flood fill.
#include <algorithm>
#include <cmath>
#include <vector>

#include "turtle_core/panel_state.h"

namespace tavrel {

namespace {

// A size whole part (cut toward zero) of at most the largest 32-bit whole number; a shape
// larger than that covers the same part of any canvas near the turtle. A size that is not
// a finite number gives NaN, which every size check refuses, as a move by such a distance
// does nothing.
double WholeSize(double value) {
  if (!std::isfinite(value)) return std::nan("");
  return std::min(std::trunc(value), 2147483647.0);
}

int64_t Trunc64(double value) {
  if (std::isnan(value)) return INT64_MIN / 2;
  return static_cast<int64_t>(std::clamp(value, -4e18, 4e18));
}

// The outline polygon of an ellipse, as turtle positions. The side count is 1.8 per pixel
// of the larger semi-axis, but at most that of an ellipse whose semi-axes are the canvas
// diagonal: every ellipse that fits on the canvas is drawn exactly so, and a larger one,
// whose sides mostly lie off the canvas, takes no longer to draw than that.
void OutlineEllipse(PanelState& s, double p, double q) {
  const PenState pen = s.pen;
  const bool visible = s.visible;
  RequestRepaint(s);
  s.visible = false;
  const double h = s.heading * kRadiansPerDegree;
  const double cx = s.x, cy = s.y;
  const double maxSides = std::trunc(1.8 * std::hypot(s.width, s.height));
  double sides = std::fabs(std::trunc(360 * std::max(p, q) * 0.005));
  if (!(sides <= maxSides)) sides = maxSides;
  const int64_t n = sides == 0 ? 1 : static_cast<int64_t>(sides);
  const double step = 360.0 / static_cast<double>(n);
  const double fx = std::sin(h), fy = std::cos(h);   // ahead
  const double rx = std::cos(h), ry = -std::sin(h);  // to the right
  for (int64_t k = 0; k <= n; ++k) {
    const double theta = (k == n ? 360.0 : static_cast<double>(k) * step) * kRadiansPerDegree;
    const double along = q * std::cos(theta), across = p * std::sin(theta);
    const double px = cx - along * fx - across * rx, py = cy - along * fy - across * ry;
    if (k == 0) {
      s.pen = PenState::Lifted;
      SetPositionQuietly(s, px, py);
      s.pen = pen;
    } else {
      SetPositionQuietly(s, px, py);
    }
  }
  s.x = cx;
  s.y = cy;
  s.visible = visible;
  RequestRepaint(s);
  s.virtualX = cx;
  s.virtualY = cy;
  s.outside = false;
}

// A filled shape of sw x sh pixels (an ellipse inscribed in that box, or the whole box)
// turned by the heading and centred on the turtle. Each canvas pixel that the turned
// shape covers takes the source pixel it shows, as a nearest-pixel rotation of the shape's
// image would give it; only the canvas part of the turned box is visited, so a shape much
// larger than the canvas costs no more than the canvas.
void FillShape(PanelState& s, double sw, double sh, bool ellipse) {
  if (!(sw >= 1 && sh >= 1)) return;
  const Rotation rotation(sw, sh, s.heading);
  if (rotation.dw <= 0 || rotation.dh <= 0) return;
  const int64_t left = Trunc64(s.x - static_cast<double>(rotation.dw / 2) + s.originX);
  const int64_t top = Trunc64(s.originY - (static_cast<double>(rotation.dh / 2) + s.y));
  const int64_t firstColumn = std::max<int64_t>(left, 0), lastColumn = std::min<int64_t>(left + rotation.dw, s.width) - 1;
  const int64_t firstRow = std::max<int64_t>(top, 0), lastRow = std::min<int64_t>(top + rotation.dh, s.height) - 1;
  if (firstColumn > lastColumn || firstRow > lastRow) return;
  const Pixel colour = PixelOf(s.fillColor);
  const double a = sw / 2, b = sh / 2;
  for (int64_t row = firstRow; row <= lastRow; ++row) {
    Pixel* composite = s.composite.Row(static_cast<int>(row));
    Pixel* layer = s.layer.Row(static_cast<int>(row));
    for (int64_t column = firstColumn; column <= lastColumn; ++column) {
      int64_t sc, sr;
      rotation.SourceOf(column - left, row - top, sc, sr);
      if (sc < 0 || sc >= rotation.sw || sr < 0 || sr >= rotation.sh) continue;
      if (ellipse) {
        const double ex = (static_cast<double>(sc) + 0.5 - a) / a, ey = (static_cast<double>(sr) + 0.5 - b) / b;
        if (ex * ex + ey * ey > 1) continue;
      }
      composite[column] = colour;
      layer[column] = colour;
    }
  }
  MarkDirty(s, PixelRect{static_cast<int>(firstColumn), static_cast<int>(firstRow),
                         static_cast<int>(lastColumn - firstColumn + 1), static_cast<int>(lastRow - firstRow + 1)});
  RequestRepaint(s);
}

// Scanline flood fill of the 4-connected region of the seed's colour.
PixelRect FloodFillImage(PixelImage& image, int seedX, int seedY, Pixel colour) {
  const int width = image.Width(), height = image.Height();
  const Pixel target = image.At(seedX, seedY);
  if (target == colour) return PixelRect();
  int minX = seedX, maxX = seedX, minY = seedY, maxY = seedY;
  std::vector<std::pair<int, int>> seeds{{seedX, seedY}};
  while (!seeds.empty()) {
    auto [x, y] = seeds.back();
    seeds.pop_back();
    Pixel* line = image.Row(y);
    if (line[x] != target) continue;
    int l = x, r = x;
    while (l > 0 && line[l - 1] == target) --l;
    while (r + 1 < width && line[r + 1] == target) ++r;
    std::fill(line + l, line + r + 1, colour);
    minX = std::min(minX, l);
    maxX = std::max(maxX, r);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    for (int ny : {y - 1, y + 1}) {
      if (ny < 0 || ny >= height) continue;
      const Pixel* next = image.Row(ny);
      bool inRun = false;
      for (int i = l; i <= r; ++i) {
        if (next[i] == target) {
          if (!inRun) seeds.emplace_back(i, ny);
          inRun = true;
        } else {
          inRun = false;
        }
      }
    }
  }
  return PixelRect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace

void TurtlePanel::DrawEllipse(double across, double along) {
  PanelState& s = *state_;
  if (!(across >= 0 && along >= 0)) return;
  if (s.mode != EdgeMode::Window && !(across <= s.width && along <= s.height)) return;
  OutlineEllipse(s, across, along);
}

void TurtlePanel::DrawCircle(double radius) {
  if (!(radius >= 0)) return;
  OutlineEllipse(*state_, radius, radius);
}

void TurtlePanel::FillEllipse(double across, double along) {
  const double a = WholeSize(across), b = WholeSize(along);
  if (!(a >= 0 && b >= 0)) return;
  FillShape(*state_, 2 * a, 2 * b, true);
}

void TurtlePanel::FillCircle(double radius) {
  const double r = WholeSize(radius);
  if (!(r >= 0)) return;
  FillShape(*state_, 2 * r, 2 * r, true);
}

void TurtlePanel::FillRectangle(double length, double width) {
  const double l = WholeSize(length), w = WholeSize(width);
  if (!(l >= 0 && w >= 0)) return;
  FillShape(*state_, w, l, false);
}

void TurtlePanel::DrawRectangle(double length, double width) {
  PanelState& s = *state_;
  if (!(length >= 0 && width >= 0)) return;
  const bool fence = s.mode == EdgeMode::Fence;
  if (fence) s.mode = EdgeMode::Window;
  PenUp();
  Forward(length / 2);
  TurnLeft(90);
  Forward(width / 2);
  TurnRight(90);
  PenDown();
  for (double side : {width, length, width, length}) {
    TurnRight(90);
    Forward(side);
  }
  PenUp();
  TurnRight(90);
  Forward(width / 2);
  TurnRight(90);
  Forward(length / 2);
  TurnRight(180);
  PenDown();
  if (fence) s.mode = EdgeMode::Fence;
}

void TurtlePanel::FloodFill() {
  PanelState& s = *state_;
  RequestRepaint(s);
  const int64_t px = PixelColumn(s, s.x), py = PixelRow(s, s.y);
  if (px >= 0 && px < s.width && py >= 0 && py < s.height) {
    const Pixel colour = PixelOf(s.fillColor);
    MarkDirty(s, FloodFillImage(s.composite, static_cast<int>(px), static_cast<int>(py), colour));
    FloodFillImage(s.layer, static_cast<int>(px), static_cast<int>(py), colour);
  }
  RequestRepaint(s);
}

}  // namespace tavrel
