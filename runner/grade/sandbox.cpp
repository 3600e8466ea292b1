/*
 * Runs a command as a child process in its own session, under processor-time, memory, file-size
 * and core limits. Its output and errors are captured up to byte caps, and it is stopped at a
 * wall-clock deadline. When a job folder is given and bubblewrap works, the command runs inside
 * bwrap, which sees the system read-only and can write only to the job folder. Each running child
 * is kept in a shared set guarded by a mutex, so that EndAllFencedRuns can kill them all. Once
 * that call has been made, no new child is forked.
 */
#include "runner/grade/sandbox.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tavrel::grade {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Guards g_runningGroups. Each entry is a child's pid, which is also its process group id because
// the child calls setsid.
std::mutex g_runningMutex;
std::set<pid_t> g_runningGroups;
// Set by EndAllFencedRuns. From then on RunFenced forks nothing, and it kills any child it
// registers.
std::atomic<bool> g_ending{false};

// The program's own path when it can be run from PATH, else "".
std::string FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return std::string();
  std::string folders = path;
  size_t start = 0;
  // Using <= also handles the last segment. Empty entries are skipped, so "/usr/bin::/bin" checks
  // /usr/bin/bwrap and then /bin/bwrap.
  while (start <= folders.size()) {
    size_t colon = folders.find(':', start);
    if (colon == std::string::npos) colon = folders.size();
    const std::string folder = folders.substr(start, colon - start);
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + program;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = colon + 1;
  }
  return std::string();
}

// bubblewrap's arguments for a system seen read-only: the system folders, or the links
// that merged /usr puts in their place, a private /dev, /proc and /tmp.
std::vector<std::string> NamespaceArguments(const std::string& bwrap) {
  std::vector<std::string> args = {bwrap, "--unshare-all", "--die-with-parent", "--cap-drop", "ALL"};
  for (const char* folder : {"/usr", "/etc", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    // A folder missing on this system is left out, so that bwrap is never asked to bind it.
    if (error || !fs::exists(status)) continue;
    if (fs::is_symlink(status)) {
      // A symlink is recreated inside with the same target, so a merged /bin still points into
      // /usr.
      args.insert(args.end(), {"--symlink", fs::read_symlink(folder, error).string(), folder});
    } else if (fs::is_directory(status)) {
      args.insert(args.end(), {"--ro-bind", folder, folder});
    }
  }
  // Fonts are found much faster with the system's cache of them.
  args.insert(args.end(), {"--ro-bind-try", "/var/cache/fontconfig", "/var/cache/fontconfig"});
  args.insert(args.end(), {"--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp"});
  return args;
}

const std::string& Bubblewrap() {
  // The static is set up once, even when several threads call this. The probe's job folder is
  // empty, so RunFenced runs it unfenced and does not call back into this function.
  static const std::string found = [] {
    const std::string bwrap = FindInPath("bwrap");
    if (bwrap.empty()) return std::string();
    // Namespaces may be forbidden here (a container, a hardened kernel): try once.
    std::vector<std::string> probe = NamespaceArguments(bwrap);
    probe.push_back("true");
    SandboxJob job;
    job.command = probe;
    job.workFolder.assign(1, '/');
    SandboxLimits limits;
    limits.seconds = 10;
    const SandboxOutcome outcome = RunFenced(job, limits);
    // Bubblewrap counts as usable only if the probe exited with status 0.
    return outcome.exitCode == 0 ? bwrap : std::string();
  }();
  return found;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  // The pointers aim into the strings, so the vector must outlive them and stay unchanged. The
  // final nullptr ends the list for execve.
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void SetLimit(int resource, rlim_t soft, rlim_t hard) {
  const struct rlimit limit = {soft, hard};
  // A failure to set a limit is ignored.
  setrlimit(resource, &limit);
}

// Reads what the pipe holds now; false at its end.
bool Drain(int fd, std::string& into, size_t cap, bool& overflow) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      // Bytes past the cap are still read and then dropped, so the pipe never fills and blocks the
      // child. For example, with a cap of 10, 8 bytes held and 5 read, 2 are kept and overflow is
      // set.
      const size_t room = into.size() < cap ? cap - into.size() : 0;
      into.append(buffer, std::min(room, static_cast<size_t>(n)));
      if (static_cast<size_t>(n) > room) overflow = true;
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    // EAGAIN means the pipe is open but empty for now; any other error counts as its end.
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// A negative pid makes kill signal the whole process group.
void EndGroup(pid_t group) { kill(-group, SIGKILL); }

}  // namespace

bool NamespacesAvailable() { return !Bubblewrap().empty(); }

SandboxOutcome RunFenced(const SandboxJob& job, const SandboxLimits& limits) {
  SandboxOutcome outcome;
  std::vector<std::string> command;
  // Without fencing, the command runs directly, and execve does not search PATH, so job.command[0]
  // must be a path.
  const bool fenced = !job.jobFolder.empty() && NamespacesAvailable();
  if (fenced) {
    command = NamespaceArguments(Bubblewrap());
    for (const std::string& folder : job.readOnlyFolders) command.insert(command.end(), {"--ro-bind", folder, folder});
    command.insert(command.end(), {"--bind", job.jobFolder, job.jobFolder, "--chdir", job.workFolder, "--"});
  }
  command.insert(command.end(), job.command.begin(), job.command.end());
  std::vector<std::string> environment = job.environment;
  // argv and envp are built before fork, so the child does not need to allocate.
  std::vector<char*> argv = Pointers(command);
  std::vector<char*> envp = Pointers(environment);

  // Every descriptor is close-on-exec, so it does not leak into children forked at the same time
  // by other threads; dup2 onto 0, 1 and 2 clears the flag for the child.
  int input = open(job.inputFile.empty() ? "/dev/null" : job.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
  int out[2], err[2];
  if (input < 0 || pipe2(out, O_CLOEXEC) != 0) {
    if (input >= 0) close(input);
    return outcome;
  }
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(input);
    close(out[0]);
    close(out[1]);
    return outcome;
  }
  // The deadline is at least 0.1 s. The processor limit is rounded up, so 2.3 s gives a soft limit
  // of 3 and a hard limit of 4.
  const double seconds = std::max(0.1, limits.seconds);
  const rlim_t cpu = static_cast<rlim_t>(std::ceil(seconds));
  const pid_t parent = getpid();
  sigset_t none;
  sigemptyset(&none);

  const Clock::time_point start = Clock::now();
  const pid_t child = g_ending ? -1 : fork();
  if (child == 0) {
    // Only calls that are safe between fork and exec in a program with threads.
    setsid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl, no death signal would arrive, so the child gives up.
    if (getppid() != parent) _exit(127);
    SetLimit(RLIMIT_CPU, cpu, cpu + 1);
    SetLimit(RLIMIT_AS, limits.memoryBytes, limits.memoryBytes);
    SetLimit(RLIMIT_FSIZE, limits.fileBytes, limits.fileBytes);
    SetLimit(RLIMIT_CORE, 0, 0);
    // Clears any signal mask inherited from the forking thread.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(input, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // dup2 onto the same number would leave close-on-exec set, so the flag is cleared directly.
    if (job.passedFd == kPassedFdNumber) {
      fcntl(kPassedFdNumber, F_SETFD, 0);
    } else if (job.passedFd >= 0) {
      dup2(job.passedFd, kPassedFdNumber);
    }
    // Closes every descriptor above the standard ones and the passed one.
    close_range(job.passedFd >= 0 ? kPassedFdNumber + 1 : kPassedFdNumber, ~0u, 0);
    if (chdir(job.workFolder.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent closes the write ends, so the pipes reach their end once the child and its group
  // close theirs.
  close(input);
  close(out[1]);
  close(err[1]);
  if (child < 0) {
    close(out[0]);
    close(err[0]);
    return outcome;
  }
  outcome.started = true;
  {
    std::lock_guard<std::mutex> lock(g_runningMutex);
    g_runningGroups.insert(child);
  }
  // Checked again after registering, in case EndAllFencedRuns ran between the fork check and the
  // insert.
  if (g_ending) EndGroup(child);

  fcntl(out[0], F_SETFL, O_NONBLOCK);
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  // The deadline counts from just before fork.
  const Clock::time_point deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  bool outOpen = true, errOpen = true, ended = false, errorOverflow = false;
  while (!ended) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      outcome.timedOut = true;
      break;
    }
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped, so its pid stays reserved until the group is killed.
    if (waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child) {
      ended = true;
      break;
    }
    // The extra millisecond keeps the rounded-down wait from waking just before the deadline.
    const int remaining = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1;
    // With both pipes at their end only the exit is left to wait for.
    const int wait = std::min(remaining, outOpen || errOpen ? 100 : 2);
    struct pollfd fds[2];
    nfds_t count = 0;
    if (outOpen) fds[count++] = {out[0], POLLIN, 0};
    if (errOpen) fds[count++] = {err[0], POLLIN, 0};
    // With no descriptors left, poll just sleeps for the wait.
    poll(count ? fds : nullptr, count, wait);
    if (outOpen) outOpen = Drain(out[0], outcome.output, limits.outputBytes, outcome.outputCapped);
    if (errOpen) errOpen = Drain(err[0], outcome.errors, limits.errorBytes, errorOverflow);
    // Only capped output ends the run early; capped errors are simply cut.
    if (outcome.outputCapped) break;
  }
  // The group goes while its leader is still unreaped, so that its number cannot have
  // passed to another process.
  EndGroup(child);
  int status = 0;
  // Retries until the child is reaped, even when signals interrupt the wait.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> lock(g_runningMutex);
    g_runningGroups.erase(child);
  }
  outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // What the program wrote before it ended is still in the pipes.
  bool ignored = false;
  if (outOpen) Drain(out[0], outcome.output, limits.outputBytes, outcome.outputCapped);
  if (errOpen) Drain(err[0], outcome.errors, limits.errorBytes, ignored);
  close(out[0]);
  close(err[0]);
  // Neither branch applies if waitpid failed, and the outcome's exit fields are then left as they
  // were.
  if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
    // The processor-time limit ends a program with SIGXCPU, or SIGKILL past its hard limit.
    if (outcome.signal == SIGXCPU) outcome.timedOut = true;
  }
  return outcome;
}

void EndAllFencedRuns() {
  // The flag is set before taking the lock, so a run that registers after this loop still sees it
  // and kills its own child.
  g_ending = true;
  std::lock_guard<std::mutex> lock(g_runningMutex);
  for (pid_t group : g_runningGroups) EndGroup(group);
}

}  // namespace tavrel::grade
