// Grading one learner: the script runs fenced in a folder of its own, and what it printed
// and drew is held against the task.
#pragma once

#include <QImage>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runner/grade/compare.h"
#include "runner/grade/sandbox.h"
#include "runner/grade/submissions.h"
#include "runner/grade/task.h"

namespace tavrel::grade {

// How a script came out, as results.jsonl names it.
enum class Status {
  kPassed,       // compared with the task's answer and found right
  kFailed,       // compared and found wrong
  kRan,          // ran to its end, but the task has no answer to compare with
  kError,        // a script error, or no script to run
  kTimeout,      // ended at the time limit
  kOutputLimit,  // ended for printing more than the console limit
  kCrashed,      // the runner could not start or ended abnormally
};
inline constexpr Status kAllStatuses[] = {Status::kPassed,  Status::kFailed,      Status::kRan,    Status::kError,
                                          Status::kTimeout, Status::kOutputLimit, Status::kCrashed};

// The name in results.jsonl and results.csv ("passed"), and the label a teacher reads ("通过").
const char* StatusName(Status status);
const char* StatusLabel(Status status);

// Whether a drawing with this difference from the reference fails the task; a drawing that
// is missing (no difference) fails a task with a reference too.
bool PictureIsWrong(const Task& task, std::optional<double> difference);

// A built-in call that the classroom profile refused: where it was made and what it
// reached for.
struct RefusedCall {
  std::string script;  // the called script it was made in; "" for the learner's own
  int line = 0;
  std::string code;    // the text of that line, when it is the learner's own script
  std::string target;  // the path as the script wrote it; "" for a change to the system
};

struct Result {
  std::string learner;
  std::string script;  // its path inside the graded folder
  Status status = Status::kError;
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
  std::vector<std::string> skippedFiles;  // files of the learner's folder not copied, with why
  std::vector<RefusedCall> refused;       // the first few calls the classroom profile refused
  std::string source;  // the learner's script as UTF-8 text, for the report; "" when compiled
};

// The width of the pictures in the report.
inline constexpr int kThumbnailWidth = 160;

struct GradeSettings {
  std::string runner;         // tavrel-run
  std::string temporaryRoot;  // where the jobs' folders are made
  SandboxLimits limits;
};

// Removes a folder with everything in it, also where a script took the write permission
// off its folders.
void RemoveFolderTree(const std::filesystem::path& folder);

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
