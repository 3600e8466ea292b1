// A task folder: what the teacher expects of every learner's script.
//
//   expected.txt   the lines the script prints with 控台输出 (UTF-8); a line that begins
//                  with "re:" is a regular expression the whole line must match
//   reference.png  the expected drawing
//   input.txt      the lines typed into the input boxes (输入框), one per box
//   task.ini       [task] script=NAME, canvas=WxH, time_limit=SECONDS,
//                  picture_tolerance=0..1, picture_match=exact|shape
#pragma once

#include <QImage>
#include <QRegularExpression>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::grade {

// One line of expected.txt: a literal text, or a pattern the whole line must match.
struct ExpectedLine {
  std::string text;  // as written, without the "re:" prefix
  std::optional<QRegularExpression> pattern;
  bool Matches(const std::string& line) const;
};

// How a drawing is held against the reference: pixel for pixel, or after moving and
// scaling what it draws onto the box of what the reference draws.
enum class PictureMatch { kExact, kShape };

struct Task {
  std::string name;    // the task folder's name; "" without a task
  std::string folder;  // "" without a task
  // The script a learner's folder is graded by: task.ini's script, else the task's name.
  std::string scriptName;
  std::optional<std::vector<ExpectedLine>> expected;
  QImage reference;        // null without reference.png
  std::string inputPath;   // input.txt, or ""
  int canvasWidth = 0;     // 0: the reference's size, else the runner's own
  int canvasHeight = 0;
  double timeLimitSeconds = 10;
  // The share of the drawn pixels that may differ from the reference.
  double pictureTolerance = 0.02;
  PictureMatch pictureMatch = PictureMatch::kExact;

  // Whether there is anything to hold a script's output against.
  bool HasAnswer() const { return expected.has_value() || !reference.isNull(); }
};

// Reads the task folder; false with a message when it cannot be read or a file in it is
// wrong (a bad regular expression, a picture that does not decode, a bad setting).
bool LoadTask(const std::string& folder, Task& task, std::string& message);

// Splits UTF-8 text into lines (LF or CR LF), trailing blanks of each line and the empty
// lines at the end dropped: they cannot be seen in a console and never decide a grade.
std::vector<std::string> ConsoleLines(const std::string& text);

}  // namespace tavrel::grade
