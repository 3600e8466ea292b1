// Runs one program fenced in: in its own session and process group, with limits on time,
// memory, file size and output, and where bubblewrap works also in its own mount, network,
// process and IPC namespaces with nothing of the machine visible but the system's files,
// the runner's folder and the job's folder. At a limit the whole process group is ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel::grade {

struct SandboxLimits {
  double seconds = 10;                     // wall clock and processor time
  uint64_t memoryBytes = 1024ull << 20;    // address space
  uint64_t fileBytes = 64ull << 20;        // the largest file the program may write
  size_t outputBytes = 1 << 20;            // standard output kept; more ends the run
  size_t errorBytes = 64 << 10;            // standard error kept; more is dropped
};

struct SandboxJob {
  std::vector<std::string> command;        // the program and its arguments
  std::string jobFolder;                   // writable; holds the working folder
  std::string workFolder;                  // the current directory of the program
  std::vector<std::string> readOnlyFolders;  // also visible inside the namespaces
  std::string inputFile;                   // standard input, "" for none
  std::vector<std::string> environment;    // "NAME=value"
  int passedFd = -1;                       // handed to the program as kPassedFdNumber; -1 for none
};

// The descriptor number under which the program finds SandboxJob::passedFd.
inline constexpr int kPassedFdNumber = 3;

struct SandboxOutcome {
  bool started = false;
  int exitCode = -1;       // -1 when ended by a signal
  int signal = 0;
  bool timedOut = false;   // the wall clock or processor time ran out
  bool outputCapped = false;
  double seconds = 0;
  std::string output;
  std::string errors;
};

// Whether bubblewrap is installed and can make namespaces here; found once.
bool NamespacesAvailable();

SandboxOutcome RunFenced(const SandboxJob& job, const SandboxLimits& limits);

// Ends every fenced run at once (the grader was interrupted); runs started later end at
// their start.
void EndAllFencedRuns();

}  // namespace tavrel::grade
