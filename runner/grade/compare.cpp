/*
 * Lines up console text and compares pictures. CompareConsole fills a longest-common-run table,
 * walks it to pair lines, and fills the stretches between matches with AppendGap. For pictures,
 * the reference's most common colour counts as background. ComparePictures marks each pixel that
 * has ink in either picture. CompareShapes first scales the drawing's ink box into the reference's
 * with Resampled, which Thumbnail also uses.
 */
#include "runner/grade/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace tavrel::grade {

namespace {

// Beyond this many cells the alignment table would take too long; lines are then lined up
// by their place.
constexpr size_t kMaxAlignmentCells = 4'000'000;

// Puts the "re:" prefix back, so a row shows the expected line as it stands in the file.
std::string Written(const ExpectedLine& line) { return line.pattern ? "re:" + line.text : line.text; }

// Appends a run of unmatched lines: changed pairs first, then what is left over.
void AppendGap(const std::vector<ExpectedLine>& expected, const std::vector<std::string>& actual, size_t e0, size_t e1,
               size_t a0, size_t a1, std::vector<ConsoleRow>& rows) {
  while (e0 < e1 && a0 < a1) rows.push_back({ConsoleRow::Kind::kChanged, Written(expected[e0++]), actual[a0++]});
  while (e0 < e1) rows.push_back({ConsoleRow::Kind::kMissing, Written(expected[e0++]), std::string()});
  while (a0 < a1) rows.push_back({ConsoleRow::Kind::kExtra, std::string(), actual[a0++]});
}

// The four colours of the difference picture, in the order the header describes them.
constexpr QRgb kNothing = 0xFFFFFFFF;
constexpr QRgb kAgreed = 0xFFC8C8C8;
constexpr QRgb kMissing = 0xFFE02020;
constexpr QRgb kExtra = 0xFF2050E0;

// Alpha is forced to opaque so that a colour's transparency does not split its count. On a tie the
// colour that reached the count first wins. An empty image gives 0.
QRgb MostCommonColour(const QImage& image) {
  std::unordered_map<QRgb, int> counts;
  QRgb best = 0;
  int bestCount = -1;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int count = ++counts[row[x] | 0xFF000000u];
      if (count > bestCount) {
        bestCount = count;
        best = row[x] | 0xFF000000u;
      }
    }
  }
  return best;
}

// The largest difference of any one channel: (10, 200, 30) against (0, 0, 0) gives 200.
int ColourDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Whether the picture has the colour at (x, y) or at one of its eight neighbours.
bool HasNear(const QImage& image, int x, int y, QRgb colour) {
  // Neighbours outside the picture are skipped, so an edge pixel checks fewer than nine.
  for (int dy = -1; dy <= 1; ++dy) {
    const int yy = y + dy;
    if (yy < 0 || yy >= image.height()) continue;
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(yy));
    for (int dx = -1; dx <= 1; ++dx) {
      const int xx = x + dx;
      if (xx >= 0 && xx < image.width() && (row[xx] | 0xFF000000u) == colour) return true;
    }
  }
  return false;
}

// The part `from` of the picture at another size; each pixel takes the colour of its block
// that stands out most from the background, so thin lines survive a reduction.
QImage Resampled(const QImage& picture, const QRect& from, const QSize& size, QRgb background) {
  QImage resampled(size, QImage::Format_RGB32);
  for (int ty = 0; ty < size.height(); ++ty) {
    // Each target row covers its share of the source rows. With from.height() 100 and 30 target
    // rows, row 0 reads rows 0 to 2 and row 1 reads rows 3 to 5. When enlarging, the max keeps
    // each block at least one row. The 64-bit product cannot overflow.
    const int y0 = from.top() + static_cast<int>(static_cast<int64_t>(ty) * from.height() / size.height());
    const int y1 = std::max(y0 + 1, from.top() + static_cast<int>(static_cast<int64_t>(ty + 1) * from.height() / size.height()));
    QRgb* out = reinterpret_cast<QRgb*>(resampled.scanLine(ty));
    for (int tx = 0; tx < size.width(); ++tx) {
      const int x0 = from.left() + static_cast<int>(static_cast<int64_t>(tx) * from.width() / size.width());
      const int x1 = std::max(x0 + 1, from.left() + static_cast<int>(static_cast<int64_t>(tx + 1) * from.width() / size.width()));
      // A block holding only background stays background. Among equally distant pixels the first
      // one found is kept.
      QRgb colour = background;
      int farthest = 0;
      for (int y = y0; y < y1; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = x0; x < x1; ++x) {
          const int distance = ColourDistance(row[x], background);
          if (distance > farthest) {
            farthest = distance;
            colour = row[x] | 0xFF000000u;
          }
        }
      }
      out[tx] = colour;
    }
  }
  return resampled;
}

// The smallest rectangle that holds every pixel not of the background colour.
QRect InkBox(const QImage& picture, QRgb background) {
  // The bounds start inverted, so right stays -1 when no pixel is ink.
  int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
  for (int y = 0; y < picture.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      if ((row[x] | 0xFF000000u) == background) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Both corners are inclusive: ink at the single pixel (5, 5) gives a 1x1 box.
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

ConsoleComparison CompareConsole(const std::vector<ExpectedLine>& expected, const std::vector<std::string>& actual) {
  ConsoleComparison comparison;
  const size_t n = expected.size();
  const size_t m = actual.size();
  // Example: 2000 expected lines against 2000 printed ones make 4,004,001 cells, just over the
  // limit. Every line is then paired by its place with no kSame row, and the comparison fails.
  if ((n + 1) * (m + 1) > kMaxAlignmentCells) {
    AppendGap(expected, actual, 0, n, 0, m, comparison.rows);
    comparison.matches = false;
    return comparison;
  }
  // common[i][j]: the longest common run of expected[i..] and actual[j..].
  std::vector<uint32_t> common((n + 1) * (m + 1), 0);
  // Keeps each Matches result, so the walk below does not test a pair twice.
  std::vector<char> same(n * m, 0);
  auto at = [m](size_t i, size_t j) { return i * (m + 1) + j; };
  // Filled from the end backwards, since each cell reads the cells below it, to its right and
  // diagonally past it. The extra row and column at n and m stay 0.
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      same[i * m + j] = expected[i].Matches(actual[j]);
      common[at(i, j)] = same[i * m + j] ? common[at(i + 1, j + 1)] + 1
                                         : std::max(common[at(i + 1, j)], common[at(i, j + 1)]);
    }
  }
  size_t i = 0, j = 0, gapE = 0, gapA = 0;
  while (i < n && j < m) {
    // A matching pair is taken only when it lies on a longest run. Otherwise the walk skips the
    // side that keeps the longer run, and skips an expected line on a tie.
    if (same[i * m + j] && common[at(i, j)] == common[at(i + 1, j + 1)] + 1) {
      AppendGap(expected, actual, gapE, i, gapA, j, comparison.rows);
      comparison.rows.push_back({ConsoleRow::Kind::kSame, Written(expected[i]), actual[j]});
      gapE = ++i;
      gapA = ++j;
    } else if (common[at(i + 1, j)] >= common[at(i, j + 1)]) {
      ++i;
    } else {
      ++j;
    }
  }
  // Whatever follows the last match becomes changed, missing or extra rows.
  AppendGap(expected, actual, gapE, n, gapA, m, comparison.rows);
  // Every expected line matched and nothing extra: 3 expected lines, 3 printed lines and a run of
  // 3.
  comparison.matches = common[at(0, 0)] == n && n == m;
  return comparison;
}

PictureComparison ComparePictures(const QImage& drawingIn, const QImage& referenceIn) {
  PictureComparison comparison;
  // Leaves the default difference of 1 and a null picture.
  if (drawingIn.isNull() || referenceIn.isNull() || drawingIn.size() != referenceIn.size()) return comparison;
  const QImage drawing = drawingIn.convertToFormat(QImage::Format_RGB32);
  const QImage reference = referenceIn.convertToFormat(QImage::Format_RGB32);
  // Only the reference decides the background. A drawing on another background colour therefore
  // counts as ink everywhere.
  const QRgb background = MostCommonColour(reference);
  comparison.picture = QImage(reference.size(), QImage::Format_RGB32);
  uint64_t drawn = 0, differing = 0;
  for (int y = 0; y < reference.height(); ++y) {
    const QRgb* ref = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
    const QRgb* own = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
    QRgb* out = reinterpret_cast<QRgb*>(comparison.picture.scanLine(y));
    for (int x = 0; x < reference.width(); ++x) {
      const QRgb r = ref[x] | 0xFF000000u;
      const QRgb d = own[x] | 0xFF000000u;
      const bool refInk = r != background;
      const bool ownInk = d != background;
      if (!refInk && !ownInk) {
        out[x] = kNothing;
        continue;
      }
      ++drawn;
      // A pixel is missing only when no pixel of the reference's colour lies within one pixel in
      // the drawing, so a line shifted by one pixel still agrees. A pixel both missing and extra
      // is counted once and shown red.
      const bool missing = refInk && r != d && !HasNear(drawing, x, y, r);
      const bool extra = ownInk && r != d && !HasNear(reference, x, y, d);
      if (missing || extra) ++differing;
      out[x] = missing ? kMissing : extra ? kExtra : kAgreed;
    }
  }
  // With no ink in either picture the pictures count as alike.
  comparison.difference = drawn == 0 ? 0 : static_cast<double>(differing) / static_cast<double>(drawn);
  return comparison;
}

QImage Thumbnail(const QImage& pictureIn, int width) {
  if (pictureIn.isNull() || width <= 0) return QImage();
  const QImage picture = pictureIn.convertToFormat(QImage::Format_RGB32);
  // A picture no wider than asked is returned converted but not resized.
  if (picture.width() <= width) return picture;
  // Example: 1600x1200 at width 400 gives height 300.
  const int height = std::max(1, static_cast<int>(static_cast<int64_t>(picture.height()) * width / picture.width()));
  return Resampled(picture, picture.rect(), QSize(width, height), MostCommonColour(picture));
}

PictureComparison CompareShapes(const QImage& drawingIn, const QImage& referenceIn) {
  if (drawingIn.isNull() || referenceIn.isNull() || drawingIn.size() != referenceIn.size()) return PictureComparison();
  const QImage drawing = drawingIn.convertToFormat(QImage::Format_RGB32);
  const QImage reference = referenceIn.convertToFormat(QImage::Format_RGB32);
  const QRgb background = MostCommonColour(reference);
  const QRect ownBox = InkBox(drawing, background), referenceBox = InkBox(reference, background);
  // If either picture has no ink there is no box to scale, so the pictures are compared as they
  // are.
  if (ownBox.isEmpty() || referenceBox.isEmpty()) return ComparePictures(drawing, reference);
  // One factor for both directions, so that a squashed drawing stays wrong; a line one
  // pixel thin says nothing of its scale across.
  const double sx = static_cast<double>(referenceBox.width()) / ownBox.width();
  const double sy = static_cast<double>(referenceBox.height()) / ownBox.height();
  const bool thinAcross = ownBox.width() <= 2 || referenceBox.width() <= 2;
  const bool thinDown = ownBox.height() <= 2 || referenceBox.height() <= 2;
  // Example: an own box of 100x50 against 200x100 gives sx = sy = 2, so scale 2. For a vertical
  // 1x50 line against 1x100, only the width is thin, so sy = 2 is used. When both sides are thin,
  // or neither is, the geometric mean is used.
  const double scale = thinAcross && !thinDown ? sy : thinDown && !thinAcross ? sx : std::sqrt(sx * sy);
  const QSize size(std::max(1, static_cast<int>(std::lround(ownBox.width() * scale))),
                   std::max(1, static_cast<int>(std::lround(ownBox.height() * scale))));
  const QPoint centre = referenceBox.center();
  QImage moved(reference.size(), QImage::Format_RGB32);
  moved.fill(background);
  const QImage ink = Resampled(drawing, ownBox, size, background);
  // The scaled ink is centred on the reference box's centre, and what falls outside the canvas is
  // clipped.
  const QPoint origin(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
  for (int y = 0; y < ink.height(); ++y) {
    const int ty = origin.y() + y;
    if (ty < 0 || ty >= moved.height()) continue;
    const QRgb* from = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
    QRgb* to = reinterpret_cast<QRgb*>(moved.scanLine(ty));
    for (int x = 0; x < ink.width(); ++x) {
      const int tx = origin.x() + x;
      // Background pixels of the scaled ink are not copied; the fill already holds the background.
      if (tx >= 0 && tx < moved.width() && (from[x] | 0xFF000000u) != background) to[tx] = from[x];
    }
  }
  return ComparePictures(moved, reference);
}

}  // namespace tavrel::grade
