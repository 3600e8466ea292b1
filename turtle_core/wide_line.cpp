// Wide lines with round ends (turtle_core/wide_line.h).
#include "turtle_core/wide_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavrel {

namespace {

struct Point {
  double x, y;
};

// The length of a quarter circle's control arm, per unit of radius.
constexpr double kKappa = 0.5522847498;

// The point `length` away from `from` in the direction (dx, dy).
Point Toward(Point from, double dx, double dy, double length) {
  const double old = std::hypot(dx, dy);
  return {from.x + length * (dx / old), from.y + length * (dy / old)};
}

// Cubic curves are cut in halves until both control points lie close to the chord (the
// chord's Manhattan length times a quarter pixel), at most nine times; the end of each
// piece becomes a corner of the outline.
struct Cubic {
  double x1, y1, x2, y2, x3, y3, x4, y4;
};

void SplitCubic(const Cubic& c, Cubic& first, Cubic& second) {
  const double mx = (c.x2 + c.x3) * .5, my = (c.y2 + c.y3) * .5;
  Cubic f, s;
  f.x1 = c.x1;
  f.y1 = c.y1;
  f.x2 = (c.x1 + c.x2) * .5;
  f.y2 = (c.y1 + c.y2) * .5;
  s.x3 = (c.x3 + c.x4) * .5;
  s.y3 = (c.y3 + c.y4) * .5;
  s.x4 = c.x4;
  s.y4 = c.y4;
  f.x3 = (f.x2 + mx) * .5;
  f.y3 = (f.y2 + my) * .5;
  s.x2 = (s.x3 + mx) * .5;
  s.y2 = (s.y3 + my) * .5;
  f.x4 = s.x1 = (f.x3 + s.x2) * .5;
  f.y4 = s.y1 = (f.y3 + s.y2) * .5;
  first = f;
  second = s;
}

void FlattenCubic(const Cubic& curve, std::vector<Point>& outline) {
  constexpr double kFlatness = 0.25;
  Cubic stack[10];
  int levels[10];
  stack[0] = curve;
  levels[0] = 9;
  int top = 0;
  while (top >= 0) {
    const Cubic& b = stack[top];
    const double dy = b.y4 - b.y1, dx = b.x4 - b.x1;
    double l = std::fabs(dx) + std::fabs(dy);
    double d;
    if (l > 1.) {
      d = std::fabs(dx * (b.y1 - b.y2) - dy * (b.x1 - b.x2)) + std::fabs(dx * (b.y1 - b.y3) - dy * (b.x1 - b.x3));
    } else {
      d = std::fabs(b.x1 - b.x2) + std::fabs(b.y1 - b.y2) + std::fabs(b.x1 - b.x3) + std::fabs(b.y1 - b.y3);
      l = 1.;
    }
    if (d < kFlatness * l || levels[top] == 0) {
      outline.push_back({b.x4, b.y4});
      --top;
    } else {
      Cubic first, second;
      SplitCubic(b, first, second);
      stack[top] = second;
      stack[top + 1] = first;
      levels[top + 1] = --levels[top];
      ++top;
    }
  }
}

// The round end about `focal`: the outline arrives along the side from `sideStart` to
// `sideEnd` and goes on at `next`, on the other side. Two quarter circles of the pen's
// half width.
void RoundEnd(Point focal, Point sideStart, Point sideEnd, Point next, double halfWidth, std::vector<Point>& outline) {
  const double arm = kKappa * halfWidth;
  // Onward from the side's end, in the side's direction.
  const double sdx = sideEnd.x - sideStart.x, sdy = sideEnd.y - sideStart.y;
  const Point c1 = Toward(sideEnd, sdx, sdy, arm);
  // The tip of the end, half a width beyond the focal point, and the arm along the side.
  const double ndx = sideEnd.x - focal.x, ndy = sideEnd.y - focal.y;
  const Point tip{focal.x - ndy, focal.y + ndx};
  const Point c2 = Toward(tip, ndx, ndy, arm);
  const Point c3{tip.x - (c2.x - tip.x), tip.y - (c2.y - tip.y)};
  const Point c4{c1.x + (next.x - sideEnd.x), c1.y + (next.y - sideEnd.y)};
  FlattenCubic({outline.back().x, outline.back().y, c1.x, c1.y, c2.x, c2.y, tip.x, tip.y}, outline);
  FlattenCubic({tip.x, tip.y, c3.x, c3.y, c4.x, c4.y, next.x, next.y}, outline);
}

// Outline corners are kept in 1/64 pixel, rounded half away from zero.
struct FixedPoint {
  int64_t x, y;
};
int64_t ToSixtyFourths(double value) {
  const double v = value * 64;
  return v >= 0.0 ? static_cast<int64_t>(v + 0.5) : static_cast<int64_t>(v - 0.5);
}

// One edge of the outline as the fill walks it: its x (16.16, already half a pixel to the
// right so that the whole part is the first column whose centre lies beyond it) on each
// row from `top` to `bottom`, and its direction.
struct Edge {
  int64_t x, step;
  int top, bottom;
  int winding;
};

// The rows whose centres lie in (a.y, b.y], and the edge's x at each centre.
void AddEdge(FixedPoint a, FixedPoint b, int firstRow, int lastRow, int64_t rightLimit, std::vector<Edge>& edges) {
  int winding = 1;
  if (a.y > b.y) {
    std::swap(a, b);
    winding = -1;
  }
  const int top = static_cast<int>(std::max<int64_t>(firstRow, (a.y + 32) >> 6));
  const int bottom = static_cast<int>(std::min<int64_t>(lastRow, (b.y - 32) >> 6));
  if (top > bottom) return;
  const int64_t ax = 32768 + a.x * 1024;
  if (b.x == a.x) {
    edges.push_back({std::clamp<int64_t>(ax, 0, rightLimit), 0, top, bottom, winding});
    return;
  }
  const double slope = static_cast<double>(b.x - a.x) / static_cast<double>(b.y - a.y);
  const int64_t step = static_cast<int64_t>(slope * 65536.);
  const int64_t x = ax + ((step * ((int64_t{top} << 16) + 32768 - a.y * 1024)) >> 16);
  edges.push_back({x, step, top, bottom, winding});
}

}  // namespace

PixelRect FillWideLine(PixelImage* const* targets, int targetCount, double ax, double ay, double bx, double by,
                       int penWidth, Pixel colour) {
  if (targetCount <= 0 || (ax == bx && ay == by)) return {};
  const int width = targets[0]->Width(), height = targets[0]->Height();
  const double half = penWidth / 2.0;

  // The outline: one side from a to b, the end about b, the other side back to a, and
  // the end about a.
  const double dx = bx - ax, dy = by - ay;
  const double length = std::hypot(dx, dy);
  const Point a{ax, ay}, b{bx, by};
  const Point aLeft{ax + half * (dy / length), ay + half * (-dx / length)};
  const Point bLeft{bx + half * (dy / length), by + half * (-dx / length)};
  const Point bRight{bx + half * (-dy / length), by + half * (dx / length)};
  const Point aRight{ax + half * (-dy / length), ay + half * (dx / length)};
  std::vector<Point> outline{aLeft, bLeft};
  outline.reserve(64);
  RoundEnd(b, aLeft, bLeft, bRight, half, outline);
  outline.push_back(aRight);
  RoundEnd(a, bRight, aRight, aLeft, half, outline);

  std::vector<FixedPoint> corners(outline.size());
  int64_t minY = INT64_MAX, maxY = INT64_MIN;
  for (size_t i = 0; i < outline.size(); ++i) {
    corners[i] = {ToSixtyFourths(outline[i].x), ToSixtyFourths(outline[i].y)};
    minY = std::min(minY, corners[i].y);
    maxY = std::max(maxY, corners[i].y);
  }
  const int firstRow = static_cast<int>(std::max<int64_t>(0, (minY + 32) >> 6));
  const int lastRow = static_cast<int>(std::min<int64_t>(height - 1, (maxY - 32) >> 6));
  if (firstRow > lastRow) return {};

  const int64_t rightLimit = int64_t{width} << 16;
  std::vector<Edge> edges;
  edges.reserve(corners.size());
  for (size_t i = 0; i + 1 < corners.size(); ++i) AddEdge(corners[i], corners[i + 1], firstRow, lastRow, rightLimit, edges);
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.top < r.top; });

  // Row by row, the spans between crossings where the winding number is not zero.
  PixelRect touched;
  std::vector<Edge*> active;
  std::vector<std::pair<int, int>> crossings;
  size_t next = 0;
  for (int y = edges.empty() ? lastRow + 1 : edges.front().top; y <= lastRow; ++y) {
    for (; next < edges.size() && edges[next].top == y; ++next) active.push_back(&edges[next]);
    crossings.clear();
    for (Edge* e : active) {
      const int64_t x = std::clamp<int64_t>(e->x, 0, rightLimit);
      crossings.emplace_back(static_cast<int>(x >> 16), e->winding);
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    int spanStart = 0, spanEnd = -1;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += crossings[i].second;
      const int from = crossings[i].first, to = std::min(crossings[i + 1].first, width);
      if (winding == 0 || to <= from) continue;
      for (int t = 0; t < targetCount; ++t) std::fill(targets[t]->Row(y) + from, targets[t]->Row(y) + to, colour);
      if (spanEnd < spanStart) spanStart = from;
      spanStart = std::min(spanStart, from);
      spanEnd = std::max(spanEnd, to);
    }
    if (spanEnd > spanStart) touched = touched.United({spanStart, y, spanEnd - spanStart, 1});
    std::erase_if(active, [y](Edge* e) { return e->bottom == y; });
    for (Edge* e : active) e->x += e->step;
  }
  return touched;
}

}  // namespace tavrel
