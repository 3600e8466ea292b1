// Comparing what a script printed and drew with what the task expects.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "runner/grade/task.h"

namespace tavrel::grade {

// One row of the console text beside the expected one.
struct ConsoleRow {
  enum class Kind { kSame, kChanged, kMissing, kExtra };
  Kind kind = Kind::kSame;
  std::string expected;  // as written in expected.txt ("re:" lines with their prefix)
  std::string actual;
};

struct ConsoleComparison {
  bool matches = false;
  std::vector<ConsoleRow> rows;
};

// Lines are lined up by their longest common run, so that one missing or extra line marks
// only itself; a changed line stands beside the line it replaces.
ConsoleComparison CompareConsole(const std::vector<ExpectedLine>& expected, const std::vector<std::string>& actual);

struct PictureComparison {
  // The share of the pixels drawn in either picture that have no pixel of their colour in
  // the other within one pixel's distance: 0 for the same drawing, 1 for nothing alike.
  double difference = 1;
  // White where neither picture draws, grey where they agree, red where the reference
  // has what the drawing lacks, blue where the drawing has what the reference lacks.
  QImage picture;
};

// The background is the reference's most common colour. Pictures of different sizes
// differ entirely.
PictureComparison ComparePictures(const QImage& drawing, const QImage& reference);

// The same comparison after the drawing's ink is moved and scaled (keeping its shape) so
// that its box has the size and centre of the reference's ink: a drawing a little larger
// or elsewhere on the canvas then matches.
PictureComparison CompareShapes(const QImage& drawing, const QImage& reference);

// A copy at most `width` pixels wide that keeps thin lines: each pixel of the copy takes
// the colour of its block that stands out most from the picture's most common one.
QImage Thumbnail(const QImage& picture, int width);

}  // namespace tavrel::grade
