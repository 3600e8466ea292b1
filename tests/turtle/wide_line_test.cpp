// Wide lines from the turtle core against the desktop painter's aliased lines with round
// ends: the pixels of every wide line drawn before the core drew its own.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>

#include "turtle_core/wide_line.h"

namespace tavrel {
namespace {

constexpr int kWidth = 80, kHeight = 60;

// The number of pixels where the core's line differs from the painter's.
int DifferingPixels(double ax, double ay, double bx, double by, int penWidth) {
  QImage painted(kWidth, kHeight, QImage::Format_RGB32);
  painted.fill(Qt::black);
  {
    QPainter painter(&painted);
    painter.setPen(QPen(Qt::white, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(ax, ay), QPointF(bx, by));
  }
  PixelImage drawn(kWidth, kHeight);
  drawn.Fill(0xFF000000);
  PixelImage* const targets[] = {&drawn};
  const PixelRect touched = FillWideLine(targets, 1, ax, ay, bx, by, penWidth, 0xFFFFFFFF);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      differing += painted.pixel(x, y) != drawn.At(x, y);
      if (drawn.At(x, y) != 0xFF000000 && !touched.Contains(x, y)) ADD_FAILURE() << "drawn outside the rectangle returned";
    }
  return differing;
}

TEST(WideLine, SamePixelsAsTheDesktopPainter) {
  const struct {
    const char* name;
    double ax, ay, bx, by;
    int width;
  } cases[] = {
      {"even width along a row: edges through pixel centres", 10.5, 20.5, 60.5, 20.5, 2},
      {"odd width down a column", 30.5, 5.5, 30.5, 50.5, 3},
      {"diagonal", 5.5, 5.5, 45.5, 45.5, 2},
      {"steep, right to left", 50.5, 2.5, 41.5, 57.5, 4},
      {"shorter than wide: mostly its round ends", 40.5, 30.5, 42.5, 31.5, 9},
      {"ends far beyond the canvas", -30.5, -10.5, 120.5, 75.5, 6},
      {"wider than the canvas is high", 10.5, 30.5, 70.5, 25.5, 90},
      {"between pixel centres", 12.25, 40.75, 63.8, 11.1, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(DifferingPixels(c.ax, c.ay, c.bx, c.by, c.width), 0) << c.name;

  // Lines as the turtle draws them, between pixel centres in and around the canvas.
  std::mt19937 random(23);
  std::uniform_int_distribution<int> column(-10, kWidth + 10), row(-10, kHeight + 10), width(2, 12);
  int failed = 0;
  for (int i = 0; i < 400; ++i)
    failed += DifferingPixels(column(random) + .5, row(random) + .5, column(random) + .5, row(random) + .5, width(random)) != 0;
  EXPECT_EQ(failed, 0) << "of 400 lines";
}

}  // namespace
}  // namespace tavrel
