// tavrel-grade: grades a folder of learners' scripts. Each script runs as its own
// tavrel-run process, fenced in a fresh folder with the classroom profile and with limits,
// and what it prints and draws is held against the task; results.jsonl and report.html
// tell the outcome.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "runner/grade/grading.h"
#include "runner/grade/report.h"
#include "runner/grade/results_files.h"
#include "runner/grade/sandbox.h"
#include "runner/grade/submissions.h"
#include "runner/grade/task.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrel::grade;

// 0 means every script was graded, whatever the outcomes; 2 is for bad options or an unusable
// folder, runner, task or output folder; 130 follows the shell's convention of 128 plus SIGINT's
// number 2.
constexpr int kExitGraded = 0;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;
// These bound --jobs and --time-limit; kMaxTimeLimit is the upper end of the 0.1 to 3600 seconds
// that the help text promises.
constexpr int kMaxJobs = 256;
constexpr double kMaxTimeLimit = 3600;

constexpr char kUsage[] = "usage: tavrel-grade [--task DIR] [--time-limit SECONDS] [--jobs N] [--out DIR] FOLDER\n";

constexpr char kHelp[] =
    "Grades a folder of learners' Tavrel scripts: each runs as its own tavrel-run process,\n"
    "fenced in a copy of its folder under the classroom profile, and what it prints and\n"
    "draws is held against the task. A learner is a script (.txt or .ejb) directly in\n"
    "FOLDER, or a subfolder graded by its script named like the task (or its only one).\n"
    "\n"
    "  --task DIR            the task folder: expected.txt (the console lines, \"re:\" for a\n"
    "                        pattern), reference.png (the drawing), input.txt (the input\n"
    "                        boxes' answers), task.ini ([task] script=, canvas=WxH,\n"
    "                        time_limit=, picture_tolerance=, picture_match=exact|shape)\n"
    "  --time-limit SECONDS  each script's limit on the clock and processor, 0.1 to 3600\n"
    "                        (default: the task's, else 10)\n"
    "  --jobs N              scripts run at a time, 1 to 256 (default: one per processor)\n"
    "  --out DIR             where results.jsonl, results.csv and report.html go\n"
    "                        (default: grades)\n"
    "  -h, --help            shows this help and exits\n"
    "  --version             shows the version and exits\n"
    "\n"
    "Statuses: passed and failed (compared with the task's answer), ran (nothing to compare\n"
    "with), error, timeout, output_limit (printed more than 1 MiB) and crashed.\n"
    "\n"
    "Exit status: 0 when every script was graded, whatever the results; 2 for bad options,\n"
    "an unreadable folder or task, or an output folder that cannot be written; 130 when\n"
    "interrupted, and then nothing is written.\n";

// Returns kExitUsage so that a caller can write "return Usage(...)"; an empty message prints only
// the usage line.
int Usage(const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "tavrel-grade: %s\n", message.c_str());
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

struct Options {
  std::string task;
  std::string out = "grades";
  std::string folder;
  double timeLimit = 0;  // 0: the task's
  int jobs = 0;          // 0: one per processor
};

// Accepts only when strtod consumes the whole text and the value lies in [low, high], both ends
// included. For example, "5s" fails because end stops at 's', and "0.05" for --time-limit parses
// but fails the range check. value is written even when the result is false.
bool ParseDouble(const std::string& text, double low, double high, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && value >= low && value <= high;
}

// Returns -1 when the options are fine, else the exit status after the message.
int ParseOptions(int argc, char** argv, Options& options) {
  // --help and --version exit with 0 as soon as they are seen, so options after them are never
  // checked.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      std::exit(kExitGraded);
    }
    if (arg == "--version") {
      std::printf("tavrel-grade %s\n", TAVREL_VERSION);
      std::exit(kExitGraded);
    }
    if (arg == "--task" || arg == "--time-limit" || arg == "--jobs" || arg == "--out") {
      // A value option that is the last argument is reported rather than read past argv.
      if (i + 1 >= argc) return Usage(arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--task") options.task = value;
      if (arg == "--out") options.out = value;
      if (arg == "--time-limit" && !ParseDouble(value, 0.1, kMaxTimeLimit, options.timeLimit))
        return Usage("--time-limit takes seconds from 0.1 to 3600, not " + value);
      if (arg == "--jobs") {
        double jobs = 0;
        // "2.5" parses as a double in range but differs from its int cast 2, so only whole numbers
        // get through.
        if (!ParseDouble(value, 1, kMaxJobs, jobs) || jobs != static_cast<int>(jobs))
          return Usage("--jobs takes a whole number from 1 to " + std::to_string(kMaxJobs) + ", not " + value);
        options.jobs = static_cast<int>(jobs);
      }
      continue;
    }
    // A lone "-" has size 1, so it is taken as the folder rather than as an option.
    if (arg.size() > 1 && arg[0] == '-') return Usage("unknown option " + arg);
    if (!options.folder.empty()) return Usage("only one folder can be graded");
    options.folder = arg;
  }
  if (options.folder.empty()) return Usage("no folder given");
  return -1;
}

// tavrel-run lives beside this program.
std::string RunnerPath() {
  // Reads /proc/self/exe, so the runner is looked for beside the real binary even when this
  // program was started through a symlink. An empty result, which main reports as missing, covers
  // an unreadable link and a runner that is absent or not executable.
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::string();
  const fs::path runner = self.parent_path() / "tavrel-run";
  return access(runner.c_str(), X_OK) == 0 ? runner.string() : std::string();
}

// weakly_canonical resolves the existing part and keeps a tail that does not exist yet, so an
// output folder that has not been made still compares by its full path; on error the path is
// returned as given.
std::string Canonical(const std::string& path) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

// Shows "done / total" and the scripts that did not pass so far on one terminal line.
class Progress {
 public:
  // Graded is called from the worker threads and serializes on mutex_. Only passed and ran count
  // as fine, so error, timeout and every other status add to "not passed". Nothing is printed
  // unless stderr is a terminal; the leading \r rewrites the same line each time.
  explicit Progress(size_t total) : total_(total), terminal_(isatty(STDERR_FILENO)) { Show(); }
  void Graded(const Result& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (result.status != Status::kPassed && result.status != Status::kRan) ++notPassed_;
    Show();
  }
  void Finish() {
    if (terminal_) std::fputc('\n', stderr);
  }

 private:
  void Show() {
    if (!terminal_) return;
    std::fprintf(stderr, "\rgraded %zu/%zu, not passed %zu", done_, total_, notPassed_);
    std::fflush(stderr);
  }
  std::mutex mutex_;
  size_t total_, done_ = 0, notPassed_ = 0;
  bool terminal_;
};

// Whether the output folder can be made and written, without making it: an interrupted
// grader leaves nothing behind.
bool OutputFolderWritable(const std::string& folder) {
  // When the folder exists it must be a directory with write and search permission. Otherwise the
  // loop climbs to the nearest ancestor that exists and checks that one instead. For example, with
  // only the current folder existing, "grades/week3" is judged by the current folder. The loop
  // stops at the root, whose parent_path is itself.
  std::error_code error;
  fs::path path = fs::absolute(folder, error);
  if (error) return false;
  if (fs::exists(path, error)) return fs::is_directory(path, error) && access(path.c_str(), W_OK | X_OK) == 0;
  while (path.has_parent_path() && path != path.parent_path() && !fs::exists(path, error)) path = path.parent_path();
  return fs::is_directory(path, error) && access(path.c_str(), W_OK | X_OK) == 0;
}

// A grader's temporary folder holds this file, locked for as long as the grader runs.
constexpr char kTemporaryPrefix[] = "tavrel-grade-";
constexpr char kLockName[] = ".lock";
// A folder without its lock is left alone this long: its grader may be about to take it,
// or be of a version that took none.
constexpr auto kUnlockedGrace = std::chrono::hours(1);

// Removes the temporary folders of this user's graders that were killed before they
// could clean up: nobody holds their lock any more.
void RemoveStaleTemporaries(const fs::path& root) {
  // Only real directories with the prefix that belong to this user are touched; lstat keeps a
  // symlink from counting as a directory. A non-blocking flock that succeeds means no grader holds
  // the lock any more. Closing the descriptor drops that lock again before the folder is removed.
  // A folder without a lock file is removed only once its last write is more than kUnlockedGrace
  // old. If the root cannot be listed, the loop does nothing.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
    if (!entry.path().filename().string().starts_with(kTemporaryPrefix)) continue;
    struct stat status;
    if (lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid()) continue;
    const int lock = open((entry.path() / kLockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    bool stale = false;
    if (lock >= 0) {
      stale = flock(lock, LOCK_EX | LOCK_NB) == 0;
      close(lock);
    } else {
      const auto age = fs::file_time_type::clock::now() - entry.last_write_time(error);
      stale = !error && age > kUnlockedGrace;
    }
    if (stale) RemoveFolderTree(entry.path());
  }
}

// The signals that end the grader are taken by one thread, which ends the running scripts
// so that none outlives it.
std::atomic<bool> g_interrupted{false};
// SIGINT, SIGTERM and SIGHUP end the grader. SIGUSR1 is in the set only so that main can wake the
// watcher thread by sending it to itself once grading is over.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) sigaddset(&set, signal);
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int status = ParseOptions(argc, argv, options); status >= 0) return status;

  Task task;
  std::string message;
  // Without --task the default Task is used. The --time-limit option then overrides whatever limit
  // the task set, and it must do so before settings.limits.seconds is copied from it.
  if (!options.task.empty() && !LoadTask(options.task, task, message)) return Usage(message);
  if (options.timeLimit > 0) task.timeLimitSeconds = options.timeLimit;

  GradeSettings settings;
  settings.runner = RunnerPath();
  if (settings.runner.empty()) {
    std::fprintf(stderr, "tavrel-grade: tavrel-run is missing beside this program\n");
    return kExitUsage;
  }
  settings.limits.seconds = task.timeLimitSeconds;

  std::error_code error;
  // Checked before any script runs, so a bad --out fails at once rather than after a whole grading
  // run, and without creating anything.
  if (!OutputFolderWritable(options.out)) {
    std::fprintf(stderr, "tavrel-grade: cannot write to %s\n", options.out.c_str());
    return kExitUsage;
  }
  std::vector<Submission> submissions;
  if (!FindSubmissions(options.folder, task.scriptName, {Canonical(options.out), task.folder}, submissions)) {
    std::fprintf(stderr, "tavrel-grade: cannot read the folder %s\n", options.folder.c_str());
    return kExitUsage;
  }

  // The error from temp_directory_path is not checked. Stale folders are cleared before this
  // grader makes its own.
  const fs::path temporaryRoot = fs::temp_directory_path(error);
  RemoveStaleTemporaries(temporaryRoot);
  std::string temporary = (temporaryRoot / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
  // mkdtemp replaces XXXXXX in place. The lock file is locked exclusively for the whole run, which
  // is what tells other graders' RemoveStaleTemporaries that the folder is alive. O_CLOEXEC keeps
  // tavrel-run children from inheriting the descriptor, so no child can keep holding the lock.
  const int lock = mkdtemp(temporary.data()) ? open((fs::path(temporary) / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    std::fprintf(stderr, "tavrel-grade: cannot make a temporary folder\n");
    return kExitUsage;
  }
  settings.temporaryRoot = temporary;

  const sigset_t ending = EndingSignals();
  // The signals must be blocked before any thread starts, so that every thread inherits the mask
  // and an ending signal reaches only the sigwait below. Without this, a signal taken by a worker
  // with its default action would end the process and leave fenced scripts running.
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  std::thread signalWatch([&ending] {
    int signal = 0;
    sigwait(&ending, &signal);
    // A real ending signal sets g_interrupted, so workers take no new script, and ends the scripts
    // already running. SIGUSR1 only lets the thread return.
    if (signal != SIGUSR1) {
      g_interrupted = true;
      EndAllFencedRuns();
    }
  });

  // Slots are allocated up front and each index is handed out once through next, so every worker
  // writes only its own slot and results needs no lock.
  std::vector<Result> results(submissions.size());
  Progress progress(submissions.size());
  std::atomic<size_t> next{0};
  // hardware_concurrency may return 0, and max(1, ...) turns that into one job.
  const int jobs = std::max(1, options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<std::thread> workers;
  // There are never more workers than scripts; with no submissions no worker starts and results
  // stays empty.
  for (int w = 0; w < std::min<int>(jobs, static_cast<int>(submissions.size())); ++w) {
    workers.emplace_back([&] {
      // g_interrupted is checked before each new script. After an interrupt, the slots not reached
      // keep their default Result, but nothing is written in that case.
      for (size_t i = next++; i < submissions.size() && !g_interrupted; i = next++) {
        results[i] = GradeSubmission(submissions[i], task, settings, static_cast<int>(i));
        progress.Graded(results[i]);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  progress.Finish();
  // SIGUSR1 is blocked in every thread, so it stays pending for the watcher's sigwait, which
  // returns so the thread can be joined. If a real signal came first, the watcher has already
  // returned.
  kill(getpid(), SIGUSR1);
  signalWatch.join();
  // The folder is removed while the lock is still held, and this also happens on interrupt, so an
  // interrupted run leaves no temporary folder behind.
  RemoveFolderTree(temporary);
  close(lock);
  if (g_interrupted) {
    std::fprintf(stderr, "tavrel-grade: interrupted; nothing written\n");
    return kExitInterrupted;
  }

  const fs::path out = options.out;
  const std::string reportPath = (out / "report.html").string();
  // A failure to make the folder is not checked here; it shows up as a failed write below and is
  // reported then.
  fs::create_directories(out, error);
  if (!WriteResults((out / "results.jsonl").string(), results) || !WriteResultsCsv((out / "results.csv").string(), results) ||
      !WriteReport(reportPath, task, Canonical(options.folder), results)) {
    std::fprintf(stderr, "tavrel-grade: cannot write to %s\n", options.out.c_str());
    return kExitUsage;
  }
  // Passed and failed are always listed, even at 0. Other statuses appear only when present, in
  // kAllStatuses order, for example "12 scripts: 9 passed, 0 failed, 3 error".
  std::map<Status, int> counts;
  for (const Result& r : results) ++counts[r.status];
  std::string summary;
  for (Status status : kAllStatuses) {
    if (counts[status] == 0 && status != Status::kPassed && status != Status::kFailed) continue;
    summary += (summary.empty() ? "" : ", ") + std::to_string(counts[status]) + " " + StatusName(status);
  }
  std::printf("%zu scripts: %s\n%s\n", results.size(), summary.c_str(), reportPath.c_str());
  return kExitGraded;
}
