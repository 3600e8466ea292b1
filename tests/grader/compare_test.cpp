/*
 * Tests the grader's comparisons, starting with console output lined up against expected lines,
 * which are literal or re: patterns. Drawn pictures are compared pixel by pixel with one pixel of
 * leeway, and outlines by shape whatever their place and scale. The results CSV and thumbnails are
 * checked too. Table-driven cases put their name in each failure message, and the Expected, Rows,
 * Picture and Outline helpers build inputs and flatten outputs so each case fits on one line.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "runner/grade/compare.h"
#include "runner/grade/results_files.h"
#include "runner/grade/task.h"

namespace tavrel::grade {
namespace {

std::vector<ExpectedLine> Expected(std::initializer_list<const char*> lines) {
  std::vector<ExpectedLine> expected;
  for (std::string line : lines) {
    ExpectedLine e;
    // re: turns the rest into a pattern anchored at both ends, so it must match the whole line,
    // and text keeps the pattern without the prefix.
    if (line.starts_with("re:")) {
      e.text = line.substr(3);
      e.pattern = QRegularExpression(QRegularExpression::anchoredPattern(QString::fromStdString(e.text)));
    } else {
      e.text = line;
    }
    expected.push_back(e);
  }
  return expected;
}

// The rows as "kind:expected|actual", kind one of = ~ - +.
std::vector<std::string> Rows(const ConsoleComparison& comparison) {
  // Indexed by the row kind, the cases below show = for matched, ~ for changed, - for missing and
  // + for extra.
  static const char kinds[] = {'=', '~', '-', '+'};
  std::vector<std::string> rows;
  for (const ConsoleRow& row : comparison.rows)
    rows.push_back(std::string(1, kinds[static_cast<int>(row.kind)]) + ":" + row.expected + "|" + row.actual);
  return rows;
}

TEST(CompareConsoleTest, LinesUpByTheLongestCommonRun) {
  struct Case {
    const char* name;
    std::vector<ExpectedLine> expected;
    std::vector<std::string> actual;
    bool matches;
    std::vector<std::string> rows;
  };
  // Rows show a pattern line with its re: prefix, though Expected stored the text without it.
  const std::vector<Case> cases = {
      {"same", Expected({"a", "b"}), {"a", "b"}, true, {"=:a|a", "=:b|b"}},
      {"a pattern matches the whole line", Expected({"re:结果是 \\d+"}), {"结果是 42"}, true, {"=:re:结果是 \\d+|结果是 42"}},
      {"a pattern does not match part of it", Expected({"re:\\d+"}), {"42 个"}, false, {"~:re:\\d+|42 个"}},
      {"a missing line marks only itself", Expected({"a", "b", "c"}), {"a", "c"}, false, {"=:a|a", "-:b|", "=:c|c"}},
      {"an extra line marks only itself", Expected({"a", "c"}), {"a", "b", "c"}, false, {"=:a|a", "+:|b", "=:c|c"}},
      {"a changed line stands beside the one it replaces", Expected({"a", "b", "c"}), {"a", "x", "c"}, false,
       {"=:a|a", "~:b|x", "=:c|c"}},
      {"nothing printed", Expected({"a"}), {}, false, {"-:a|"}},
      {"nothing expected", Expected({}), {"a"}, false, {"+:|a"}},
  };
  for (const Case& c : cases) {
    const ConsoleComparison comparison = CompareConsole(c.expected, c.actual);
    EXPECT_EQ(comparison.matches, c.matches) << c.name;
    EXPECT_EQ(Rows(comparison), c.rows) << c.name;
  }
}

TEST(CompareConsoleTest, ConsoleLinesDropWhatCannotBeSeen) {
  // Trailing blanks and tabs and trailing empty lines are dropped, while the empty line between a
  // and b stays.
  EXPECT_EQ(ConsoleLines("a  \r\n\nb\t\n\n\n"), (std::vector<std::string>{"a", "", "b"}));
}

// A 100 × 80 picture on a blue background with the given black rectangles.
QImage Picture(std::initializer_list<QRect> rectangles, QColor background = QColor(0, 96, 192)) {
  QImage picture(100, 80, QImage::Format_RGB32);
  picture.fill(background);
  QPainter painter(&picture);
  for (const QRect& r : rectangles) painter.fillRect(r, Qt::black);
  return picture;
}

TEST(ComparePicturesTest, CountsTheDrawnPixelsThatHaveNoMatchNearby) {
  struct Case {
    const char* name;
    QImage drawing;
    QImage reference;
    double difference;
  };
  const QRect box(20, 20, 10, 10);
  // A box moved by one pixel still scores 0, so a match may lie one pixel away, and a drawing of
  // another size scores 1.
  const std::vector<Case> cases = {
      {"the same drawing", Picture({box}), Picture({box}), 0},
      {"both empty", Picture({}), Picture({}), 0},
      {"one pixel off still matches", Picture({box.translated(1, 1)}), Picture({box}), 0},
      {"somewhere else entirely", Picture({box.translated(50, 40)}), Picture({box}), 1},
      {"nothing drawn", Picture({}), Picture({box}), 1},
      // Only the box agrees: 100 of 8000 pixels.
      {"another background", Picture({box}, Qt::white), Picture({box}), 0.9875},
      // Rows 20 to 24 drawn; row 25 lies next to them, rows 26 to 29 are missing.
      {"the upper half", Picture({QRect(20, 20, 10, 5)}), Picture({box}), 0.4},
      {"another size", QImage(50, 50, QImage::Format_RGB32), Picture({box}), 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(ComparePictures(c.drawing, c.reference).difference, c.difference, 0.01) << c.name;
}

TEST(ComparePicturesTest, PaintsWhatIsMissingRedAndWhatIsExtraBlue) {
  const PictureComparison comparison = ComparePictures(Picture({QRect(60, 10, 5, 5)}), Picture({QRect(10, 10, 5, 5)}));
  // Pixels only in the reference turn red, pixels only in the drawing blue, and the rest white
  // rather than the pictures' blue.
  EXPECT_EQ(comparison.picture.pixel(12, 12), 0xFFE02020u);
  EXPECT_EQ(comparison.picture.pixel(62, 12), 0xFF2050E0u);
  EXPECT_EQ(comparison.picture.pixel(40, 40), 0xFFFFFFFFu);
}

// A 100 × 80 white picture with the outline of a rectangle in black.
QImage Outline(const QRect& rectangle) {
  QImage picture(100, 80, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  painter.drawRect(rectangle);
  return picture;
}

TEST(CompareShapesTest, ForgivesPlaceAndScaleButNotShape) {
  struct Case {
    const char* name;
    QImage drawing;
    double most;   // the shape difference is at most this
    double least;  // and at least this
  };
  const QImage reference = Outline(QRect(20, 20, 30, 30));
  // Moving the square, or moving it and making it a tenth larger, costs at most 0.02; squashing it
  // to 30 by 12 costs at least 0.3; an empty drawing costs 1.
  const std::vector<Case> cases = {
      {"the same drawing", Outline(QRect(20, 20, 30, 30)), 0, 0},
      {"moved", Outline(QRect(55, 40, 30, 30)), 0.02, 0},
      {"moved and a tenth larger", Outline(QRect(40, 30, 33, 33)), 0.02, 0},
      {"squashed", Outline(QRect(20, 20, 30, 12)), 1, 0.3},
      {"nothing drawn", Outline(QRect()), 1, 1},
  };
  for (const Case& c : cases) {
    const double difference = CompareShapes(c.drawing, reference).difference;
    EXPECT_LE(difference, c.most) << c.name;
    EXPECT_GE(difference, c.least) << c.name;
  }
  // The same drawing, moved, fails the exact comparison.
  EXPECT_GT(ComparePictures(Outline(QRect(55, 40, 30, 30)), reference).difference, 0.9);
}

TEST(ResultsCsvTest, KeepsChineseNamesAndQuotesWhatASpreadsheetWouldMisread) {
  std::vector<Result> results(2);
  results[0].learner = "王小明";
  results[0].script = "王小明.txt";
  results[0].status = Status::kError;
  results[0].errorText = "说 \"你好\", 再见\n第二行";
  results[1].learner = "=HYPERLINK(\"x\")";
  results[1].status = Status::kPassed;
  const std::string path = (std::filesystem::temp_directory_path() / ("results-" + std::to_string(getpid()) + ".csv")).string();
  ASSERT_TRUE(WriteResultsCsv(path, results));
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(path);
  const std::string csv = text.str();
  // The file starts with the UTF-8 byte order mark and a header row, and rows end in \r\n.
  EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBFlearner,script,status,")) << csv;
  // Text fields are quoted with inner quotes doubled, and the newline stays inside the quotes,
  // while status and score are written unquoted.
  EXPECT_NE(csv.find("\r\n\"王小明\",\"王小明.txt\",error,0.000,,\"\",\"说 \"\"你好\"\", 再见\n第二行\","), std::string::npos) << csv;
  // A leading = gets an apostrophe before it, so a spreadsheet does not read it as a formula.
  EXPECT_NE(csv.find("\r\n\"'=HYPERLINK(\"\"x\"\")\",\"\",passed,"), std::string::npos) << csv;
}

TEST(ThumbnailTest, KeepsLinesThinnerThanItsPixels) {
  QImage picture = Picture({QRect(0, 40, 100, 1)});
  // A 100 × 80 picture shrunk to 20 wide keeps its proportion, giving 20 × 16 with five source
  // pixels to each thumbnail pixel.
  const QImage thumbnail = Thumbnail(picture, 20);
  ASSERT_EQ(thumbnail.size(), QSize(20, 16));
  int black = 0;
  for (int x = 0; x < 20; ++x) black += thumbnail.pixel(x, 8) == 0xFF000000u;
  // The one-pixel line at row 40 lands in row 8 and stays fully black in all 20 columns instead of
  // fading to grey.
  EXPECT_EQ(black, 20);
}

}  // namespace
}  // namespace tavrel::grade
