// tavrel-grade: grades a folder of learners' scripts. Each script runs as its own
// tavrel-run process, fenced in a fresh folder with the classroom profile and with limits,
// and what it prints and draws is held against the task; results.jsonl and report.html
// tell the outcome.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "runner/grade/grading.h"
#include "runner/grade/report.h"
#include "runner/grade/sandbox.h"
#include "runner/grade/submissions.h"
#include "runner/grade/task.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrel::grade;

constexpr int kExitGraded = 0;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;
constexpr int kMaxJobs = 256;
constexpr double kMaxTimeLimit = 3600;

int Usage(const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "tavrel-grade: %s\n", message.c_str());
  std::fprintf(stderr, "usage: tavrel-grade [--task DIR] [--time-limit SECONDS] [--jobs N] [--out DIR] FOLDER\n");
  return kExitUsage;
}

struct Options {
  std::string task;
  std::string out = "grades";
  std::string folder;
  double timeLimit = 0;  // 0: the task's
  int jobs = 0;          // 0: one per processor
};

bool ParseDouble(const std::string& text, double low, double high, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && value >= low && value <= high;
}

// Returns -1 when the options are fine, else the exit status after the message.
int ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage("");
      std::exit(kExitGraded);
    }
    if (arg == "--task" || arg == "--time-limit" || arg == "--jobs" || arg == "--out") {
      if (i + 1 >= argc) return Usage(arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--task") options.task = value;
      if (arg == "--out") options.out = value;
      if (arg == "--time-limit" && !ParseDouble(value, 0.1, kMaxTimeLimit, options.timeLimit))
        return Usage("--time-limit takes seconds from 0.1 to 3600, not " + value);
      if (arg == "--jobs") {
        double jobs = 0;
        if (!ParseDouble(value, 1, kMaxJobs, jobs) || jobs != static_cast<int>(jobs))
          return Usage("--jobs takes a whole number from 1 to " + std::to_string(kMaxJobs) + ", not " + value);
        options.jobs = static_cast<int>(jobs);
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') return Usage("unknown option " + arg);
    if (!options.folder.empty()) return Usage("only one folder can be graded");
    options.folder = arg;
  }
  if (options.folder.empty()) return Usage("no folder given");
  return -1;
}

// tavrel-run lives beside this program.
std::string RunnerPath() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::string();
  const fs::path runner = self.parent_path() / "tavrel-run";
  return access(runner.c_str(), X_OK) == 0 ? runner.string() : std::string();
}

std::string Canonical(const std::string& path) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

// Shows "done / total" and the scripts that did not pass so far on one terminal line.
class Progress {
 public:
  explicit Progress(size_t total) : total_(total), terminal_(isatty(STDERR_FILENO)) { Show(); }
  void Graded(const Result& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (result.status != kPassed) ++notPassed_;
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

// The signals that end the grader are taken by one thread, which ends the running scripts
// so that none outlives it.
std::atomic<bool> g_interrupted{false};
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
  fs::create_directories(options.out, error);
  if (!fs::is_directory(options.out, error) || access(options.out.c_str(), W_OK) != 0) {
    std::fprintf(stderr, "tavrel-grade: cannot write to %s\n", options.out.c_str());
    return kExitUsage;
  }
  std::vector<Submission> submissions;
  if (!FindSubmissions(options.folder, task.scriptName, {Canonical(options.out), task.folder}, submissions)) {
    std::fprintf(stderr, "tavrel-grade: cannot read the folder %s\n", options.folder.c_str());
    return kExitUsage;
  }

  std::string temporary = (fs::temp_directory_path(error) / "tavrel-grade-XXXXXX").string();
  if (!mkdtemp(temporary.data())) {
    std::fprintf(stderr, "tavrel-grade: cannot make a temporary folder\n");
    return kExitUsage;
  }
  settings.temporaryRoot = temporary;

  const sigset_t ending = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  std::thread signalWatch([&ending] {
    int signal = 0;
    sigwait(&ending, &signal);
    if (signal != SIGUSR1) {
      g_interrupted = true;
      EndAllFencedRuns();
    }
  });

  std::vector<Result> results(submissions.size());
  Progress progress(submissions.size());
  std::atomic<size_t> next{0};
  const int jobs = std::max(1, options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<std::thread> workers;
  for (int w = 0; w < std::min<int>(jobs, static_cast<int>(submissions.size())); ++w) {
    workers.emplace_back([&] {
      for (size_t i = next++; i < submissions.size() && !g_interrupted; i = next++) {
        results[i] = GradeSubmission(submissions[i], task, settings, static_cast<int>(i));
        progress.Graded(results[i]);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  progress.Finish();
  kill(getpid(), SIGUSR1);
  signalWatch.join();
  fs::remove_all(temporary, error);
  if (g_interrupted) {
    std::fprintf(stderr, "tavrel-grade: interrupted; nothing written\n");
    return kExitInterrupted;
  }

  const std::string resultsPath = (fs::path(options.out) / "results.jsonl").string();
  const std::string reportPath = (fs::path(options.out) / "report.html").string();
  if (!WriteResults(resultsPath, results) || !WriteReport(reportPath, task, Canonical(options.folder), results)) {
    std::fprintf(stderr, "tavrel-grade: cannot write to %s\n", options.out.c_str());
    return kExitUsage;
  }
  std::map<std::string, int> counts;
  for (const Result& r : results) ++counts[r.status];
  std::printf("%zu scripts: %d passed, %d failed, %d error, %d timeout, %d crashed\n%s\n", results.size(), counts[kPassed],
              counts[kFailed], counts[kError], counts[kTimeout], counts[kCrashed], reportPath.c_str());
  return kExitGraded;
}
