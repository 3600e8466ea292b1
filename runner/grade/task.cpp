/*
 * Loads a teacher's task folder into a Task. LoadTask resets the task and takes its name and
 * default script name from the canonical folder. It then reads whichever of task.ini,
 * expected.txt, reference.png and input.txt are present, stopping at the first that cannot be read
 * or holds a bad value, and fills the message with the reason. A failure can leave the Task partly
 * filled. ReadText supplies the bytes without a UTF-8 byte order mark, and ConsoleLines splits the
 * expected output into lines.
 */
#include "runner/grade/task.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "builtins/ini_file.h"
#include "runner/canvas_size.h"
#include "runner/grade/sandbox.h"

namespace tavrel::grade {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "task";
constexpr double kMaxTimeLimit = 3600;

bool ReadText(const fs::path& path, std::string& text) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  // A read error after a successful open still counts as failure.
  return !in.bad();
}

bool ParseNumber(const std::string& text, double low, double high, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "2s" fails because end stops at 's'. NaN fails both range
  // comparisons. For example, "1.5" is outside 0 to 1 for picture_tolerance.
  return end && *end == '\0' && value >= low && value <= high;
}

bool ReadSettings(const fs::path& file, Task& task, std::string& message) {
  const std::string path = file.string();
  // The INI reader takes a file it cannot read for an empty one; the teacher's settings
  // must not be dropped that quietly.
  if (std::string text; !ReadText(file, text)) {
    message = "cannot read " + path;
    return false;
  }
  // A missing key and an empty value both come back as "", so either one keeps the default.
  auto setting = [&](const char* key) { return ReadProfileValue(path, kSection, key, ""); };
  if (std::string script = setting("script"); !script.empty()) task.scriptName = script;
  if (std::string canvas = setting("canvas"); !canvas.empty() && !ParseCanvasSize(canvas, task.canvasWidth, task.canvasHeight)) {
    message = path + ": canvas takes WxH with sides from 1 to " + std::to_string(kMaxCanvasSide) + ", not " + canvas;
    return false;
  }
  // The check applies only to a size set in task.ini, measured against the default sandbox memory.
  // With canvasWidth 0 nothing is checked here.
  if (task.canvasWidth > 0) {
    // Every run would end killed or crashed, whatever the learner wrote.
    if (const std::string problem = CanvasMemoryProblem(task.canvasWidth, task.canvasHeight, SandboxLimits{}.memoryBytes);
        !problem.empty()) {
      message = path + ": " + problem + " to a run";
      return false;
    }
  }
  // On failure ParseNumber may already have overwritten the default, but the task is rejected
  // anyway.
  if (std::string limit = setting("time_limit"); !limit.empty() && !ParseNumber(limit, 0.1, kMaxTimeLimit, task.timeLimitSeconds)) {
    message = path + ": time_limit takes seconds from 0.1 to 3600, not " + limit;
    return false;
  }
  if (std::string tolerance = setting("picture_tolerance");
      !tolerance.empty() && !ParseNumber(tolerance, 0, 1, task.pictureTolerance)) {
    message = path + ": picture_tolerance takes a number from 0 to 1, not " + tolerance;
    return false;
  }
  // Values are case-sensitive: "Shape" is rejected.
  if (std::string match = setting("picture_match"); match == "shape") {
    task.pictureMatch = PictureMatch::kShape;
  } else if (!match.empty() && match != "exact") {
    message = path + ": picture_match takes exact or shape, not " + match;
    return false;
  }
  return true;
}

bool ReadExpected(const fs::path& file, Task& task, std::string& message) {
  std::string text;
  if (!ReadText(file, text)) {
    message = "cannot read " + file.string();
    return false;
  }
  std::vector<ExpectedLine> lines;
  // Patterns come from these lines too, so a pattern loses its trailing blanks.
  for (std::string& line : ConsoleLines(text)) {
    ExpectedLine expected;
    if (line.compare(0, 3, "re:") == 0) {
      expected.text = line.substr(3);
      // Anchoring makes the pattern cover the whole line: "re:\d+" matches "42" but not "42
      // apples".
      QRegularExpression pattern(QRegularExpression::anchoredPattern(QString::fromStdString(expected.text)));
      if (!pattern.isValid()) {
        // Every line is pushed, so lines.size()+1 is the 1-based line number, counting blank lines
        // inside the file.
        message = file.string() + ": line " + std::to_string(lines.size() + 1) + " is not a regular expression: " +
                  pattern.errorString().toStdString();
        return false;
      }
      expected.pattern = std::move(pattern);
    } else {
      expected.text = std::move(line);
    }
    lines.push_back(std::move(expected));
  }
  // An empty expected.txt still sets the optional, so HasAnswer is true.
  task.expected = std::move(lines);
  return true;
}

}  // namespace

bool ExpectedLine::Matches(const std::string& line) const {
  if (pattern) return pattern->match(QString::fromStdString(line)).hasMatch();
  return line == text;
}

std::vector<std::string> ConsoleLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // For an all-blank line find_last_not_of gives npos, and npos+1 wraps to 0, which empties the
    // line.
    line.erase(line.find_last_not_of(" \t\r") + 1);
    lines.push_back(std::move(line));
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool LoadTask(const std::string& folder, Task& task, std::string& message) {
  std::error_code error;
  const fs::path path = fs::canonical(folder, error);
  // A folder that cannot be listed would pass for one without answers.
  if (error || !fs::is_directory(path, error) || access(path.c_str(), R_OK | X_OK) != 0 ||
      (fs::directory_iterator(path, error), error)) {
    message = "cannot read the task folder " + folder;
    return false;
  }
  // Resetting first keeps values from an earlier task out of this one.
  task = Task();
  task.folder = path.string();
  task.name = path.filename().string();
  task.scriptName = task.name;
  // An entry that exists but is no readable file (a folder, a broken link) is an error, not
  // a file left out.
  auto present = [&](const char* name) { return fs::exists(fs::symlink_status(path / name, error)); };
  if (present("task.ini") && !ReadSettings(path / "task.ini", task, message)) return false;
  if (present("expected.txt") && !ReadExpected(path / "expected.txt", task, message)) return false;
  if (present("reference.png")) {
    task.reference = QImage(QString::fromStdString((path / "reference.png").string()));
    if (task.reference.isNull()) {
      message = "cannot read the picture " + (path / "reference.png").string();
      return false;
    }
    // Whatever format the PNG decodes to, the reference is kept in one 32-bit RGB layout.
    task.reference = task.reference.convertToFormat(QImage::Format_RGB32);
  }
  if (present("input.txt")) {
    // input.txt is only checked for readability here; just its path is kept.
    if (std::string text; !ReadText(path / "input.txt", text)) {
      message = "cannot read " + (path / "input.txt").string();
      return false;
    }
    task.inputPath = (path / "input.txt").string();
  }
  return true;
}

}  // namespace tavrel::grade
