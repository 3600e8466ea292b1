#include "builtins/process_start.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <system_error>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/encoding.h"
#include "engine/gbk_text.h"
#include "engine/spawn_settings.h"

extern char** environ;

namespace tavrel {

namespace {

bool IsWordBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True when the child has ended and has been reaped (or was never ours to reap).
bool ReapIfEnded(pid_t pid) {
  int status = 0;
  for (;;) {
    pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid) return true;
    if (reaped == 0) return false;
    if (errno == EINTR) continue;
    // ECHILD: someone else reaped it, or SIGCHLD is ignored and the kernel did.
    return true;
  }
}

void WaitUntilEnded(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Programs that 运行 started and did not wait for. A single background thread reaps
// them, each by its own process id, so no program outlives its usefulness as a zombie
// and no other part of the program (Qt's process handling included) loses a child it
// waits for: nothing here ever waits for "any child" or touches the SIGCHLD handler.
// The thread looks every quarter second while such programs run and sleeps otherwise.
class ChildReaper {
 public:
  static ChildReaper& Instance() {
    // Never destroyed: the thread may still run while the program exits.
    static ChildReaper* reaper = new ChildReaper;
    return *reaper;
  }

  void Adopt(pid_t pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    children_.push_back(pid);
    if (!threadStarted_) {
      try {
        std::thread([this] { Run(); }).detach();
        threadStarted_ = true;
      } catch (const std::system_error&) {
        // Without a thread, the children are reaped whenever another one is adopted.
        ReapEndedLocked();
        return;
      }
    }
    wake_.notify_one();
  }

 private:
  void ReapEndedLocked() {
    children_.erase(std::remove_if(children_.begin(), children_.end(), ReapIfEnded), children_.end());
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (children_.empty()) {
        wake_.wait(lock);
      } else {
        wake_.wait_for(lock, std::chrono::milliseconds(250));
      }
      ReapEndedLocked();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<pid_t> children_;
  bool threadStarted_ = false;
};

}  // namespace

std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  enum class Quote { None, Single, Double } quote = Quote::None;
  for (size_t i = 0; i < line.size();) {
    size_t length = CharLength(line, i);
    if (length == 2) {
      word.append(line.substr(i, 2));
      inWord = true;
      i += 2;
      continue;
    }
    char c = line[i];
    if (quote == Quote::Single) {
      if (c == '\'') {
        quote = Quote::None;
      } else {
        word += c;
      }
      ++i;
      continue;
    }
    if (quote == Quote::Double) {
      if (c == '"') {
        quote = Quote::None;
        ++i;
      } else if (c == '\\' && i + 1 < line.size() &&
                 (line[i + 1] == '$' || line[i + 1] == '`' || line[i + 1] == '"' || line[i + 1] == '\\' ||
                  line[i + 1] == '\n')) {
        if (line[i + 1] != '\n') word += line[i + 1];
        i += 2;
      } else {
        word += c;
        ++i;
      }
      continue;
    }
    if (IsWordBreak(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      quote = Quote::Single;
      ++i;
    } else if (c == '"') {
      quote = Quote::Double;
      ++i;
    } else if (c == '\\' && i + 1 < line.size()) {
      // A backslash before a line end joins the lines; before anything else it keeps
      // that character (both bytes of a two-byte one).
      if (line[i + 1] == '\n') {
        i += 2;
        continue;
      }
      size_t escaped = CharLength(line, i + 1);
      word.append(line.substr(i + 1, escaped));
      i += 1 + escaped;
    } else {
      word += c;
      ++i;
    }
  }
  if (quote != Quote::None) return std::nullopt;
  if (inWord) words.push_back(std::move(word));
  return words;
}

bool StartProgram(std::string_view commandLine, bool wait) {
  // The system reads each word up to its first zero byte: the program started would not
  // be the one the line names.
  if (commandLine.find('\0') != std::string_view::npos) return false;
  std::optional<std::vector<std::string>> words = SplitCommandLine(commandLine);
  if (!words || words->empty() || words->front().empty()) return false;

  std::vector<std::string> arguments;
  arguments.reserve(words->size());
  for (const std::string& word : *words) arguments.push_back(GbkToUtf8(word));
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  {
    SpawnSettings settings;
    // The program gets no standard input, so that it cannot take the lines that the
    // runner's input boxes read, and its standard output goes to standard error, so
    // that the runner's standard output stays what the console output box holds.
    posix_spawn_file_actions_addopen(settings.file_actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(settings.file_actions(), STDERR_FILENO, STDOUT_FILENO);
    // A program that is not waited for lives on its own, as one started from the
    // desktop does: an interrupt typed at this program's terminal does not reach it.
    if (!wait) settings.UseOwnProcessGroup();
    // glibc reports a program that cannot be executed as a failure of this call.
    if (posix_spawnp(&pid, argv[0], settings.actions(), settings.attributes(), argv.data(), environ) != 0) {
      return false;
    }
  }

  if (wait) {
    WaitUntilEnded(pid);
    return true;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyWaitMilliseconds);
  while (!ReapIfEnded(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ChildReaper::Instance().Adopt(pid);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tavrel
