// Grading one learner: the script runs fenced in a folder of its own, and what it printed
// and drew is held against the task.
#pragma once

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "runner/grade/compare.h"
#include "runner/grade/sandbox.h"
#include "runner/grade/submissions.h"
#include "runner/grade/task.h"

namespace tavrel::grade {

// The statuses of results.jsonl.
inline constexpr const char* kPassed = "passed";
inline constexpr const char* kFailed = "failed";
inline constexpr const char* kError = "error";
inline constexpr const char* kTimeout = "timeout";
inline constexpr const char* kCrashed = "crashed";

struct Result {
  std::string learner;
  std::string script;  // its path inside the graded folder
  std::string status;
  double seconds = 0;
  std::optional<int> errorLine;
  std::string errorScript;  // the called script the error is in; "" for the learner's own
  std::optional<std::string> errorText;
  std::optional<bool> consoleMatch;
  std::optional<double> pictureDifference;
  std::string console;  // what the script printed, without the start and end lines
  std::vector<ConsoleRow> consoleRows;
  QImage drawingThumbnail;  // null when nothing was drawn and no reference waits for it
  bool canvasBlank = false;  // the drawing is one colour all over
  QImage differenceThumbnail;
};

// The width of the pictures in the report.
inline constexpr int kThumbnailWidth = 160;

struct GradeSettings {
  std::string runner;         // tavrel-run
  std::string temporaryRoot;  // where the jobs' folders are made
  SandboxLimits limits;
};

Result GradeSubmission(const Submission& submission, const Task& task, const GradeSettings& settings, int jobNumber);

// The console text without the runner's start line and its end or error lines, and the
// error those carry.
struct RunnerConsole {
  std::vector<std::string> lines;
  bool endedWithError = false;
  std::optional<int> errorLine;
  std::string errorScript;
  std::string errorText;
};
RunnerConsole SplitRunnerConsole(const std::string& output, bool ranToTheEnd);

}  // namespace tavrel::grade
