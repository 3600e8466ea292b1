#include "reference/isolated_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "engine/spawn_settings.h"
#include "reference/reader_protocol.h"

extern char** environ;

namespace tavrel {

namespace {

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return descriptor_; }
  void Close() {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
  }

 private:
  int descriptor_;
};

// Reads what comes through the pipe until its other end is closed; false when the deadline
// came first or reading failed.
bool ReadToEnd(int pipe, std::chrono::steady_clock::time_point deadline, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd wait_for{pipe, POLLIN, 0};
    const int ready = poll(&wait_for, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(pipe, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

// Waits until the child has ended and reaps it; false when the deadline came first. A
// child that someone else has reaped counts as ended, with a status that is no exit.
bool WaitForExit(pid_t child, std::chrono::steady_clock::time_point deadline, int& status) {
  for (;;) {
    const pid_t reaped = waitpid(child, &status, WNOHANG);
    if (reaped == child) return true;
    if (reaped < 0 && errno != EINTR) {
      status = -1;
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

std::filesystem::path IsolatedReader::ProgramBesideThisOne() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return {};
  return self.parent_path() / TAVREL_REFERENCE_READER_NAME;
}

IsolatedReader::IsolatedReader(std::filesystem::path program, std::chrono::milliseconds time_limit)
    : program_(std::move(program)), time_limit_(time_limit) {}

std::optional<std::vector<ReferenceGroup>> IsolatedReader::ReadGroups(const std::filesystem::path& file) const {
  const auto reply = Ask({std::string(reader_protocol::kReadGroups), file.string()});
  if (!reply || reply->empty()) return std::nullopt;
  return reader_protocol::UnpackGroups(*reply);
}

std::optional<FunctionHelpColumns> IsolatedReader::ReadHelp(const std::filesystem::path& file, std::string_view group,
                                                            std::string_view name) const {
  const auto reply = Ask({std::string(reader_protocol::kReadHelp), file.string(), std::string(group), std::string(name)});
  if (!reply || reply->empty()) return std::nullopt;
  return reader_protocol::UnpackHelp(*reply);
}

std::optional<std::string> IsolatedReader::Ask(const std::vector<std::string>& request) const {
  if (program_.empty()) return std::nullopt;
  // A command-line argument ends at a zero byte, so a name holding one would be asked for
  // as another, shorter name; no text the reader finds holds one.
  for (const std::string& argument : request) {
    if (argument.find('\0') != std::string::npos) return std::nullopt;
  }
  std::string program = program_.string();
  std::vector<std::string> arguments = request;
  std::vector<char*> argv{program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  FileDescriptor read_end(pipe_ends[0]);
  FileDescriptor write_end(pipe_ends[1]);
  pid_t child = 0;
  {
    // The pipe's write end becomes the reader's standard output; its standard input and
    // its standard error, where libmdb writes its complaints, are the null device; no
    // other descriptor of this process goes with it. The pipe goes first: its end may
    // itself sit on descriptor 0 or 2 when this process was started without them.
    SpawnSettings settings;
    posix_spawn_file_actions_adddup2(settings.file_actions(), write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(settings.file_actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(settings.file_actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(settings.file_actions(), STDERR_FILENO + 1);
    // glibc reports a program that cannot be executed (missing, not executable) here.
    if (posix_spawn(&child, program.c_str(), settings.actions(), settings.attributes(), argv.data(), environ) != 0) {
      return std::nullopt;
    }
  }
  // Only the reader may hold the write end now, so that its exit ends the reading.
  write_end.Close();

  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + time_limit_;
  const bool complete = ReadToEnd(read_end.get(), deadline, reply);
  read_end.Close();
  // The reply is whole only when the reader has also ended well, which it does right after
  // closing its standard output; one that stays on past the time limit is ended.
  int status = 0;
  const bool ended = complete && WaitForExit(child, deadline, status);
  if (!ended) {
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return reply;
}

}  // namespace tavrel
