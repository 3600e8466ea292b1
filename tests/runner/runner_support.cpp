/*
 * Gives each test its own folder under the temporary directory, named from the process id and a
 * counter. Run writes the script there as code page 936 and starts TAVREL_RUNNER on it through the
 * shell from inside that folder. The runner's standard output and error go to out.txt and err.txt,
 * which Output and Errors read back. The destructor removes the folder and everything in it.
 */
#include "tests/runner/runner_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/encoding.h"

namespace tavrel::testing {

namespace fs = std::filesystem;

RunnerFolder::RunnerFolder() {
  // The counter is shared by every RunnerFolder in the process, so two folders in one test program
  // never get the same name.
  static int count = 0;
  path_ = fs::temp_directory_path() / ("tavrel-runner-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
  fs::create_directories(path_);
}

RunnerFolder::~RunnerFolder() {
  std::error_code ec;
  // The error_code overload is used so that a failed removal cannot throw from the destructor.
  fs::remove_all(path_, ec);
}

int RunnerFolder::Run(const std::string& utf8Script, const std::string& options) {
  const fs::path script = path_ / "script.txt";
  std::ofstream(script, std::ios::binary) << Utf8ToGbk(utf8Script);
  const std::string command = std::string("cd '") + path_.string() + "' && '" + TAVREL_RUNNER + "' " + options + " '" +
                              script.string() + "' > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  // A run ended by a signal, or one the shell could not report as a normal exit, gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RunnerFolder::Output() const { return ReadText(path_ / "out.txt"); }
std::string RunnerFolder::Errors() const { return ReadText(path_ / "err.txt"); }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file records a failure but still returns an empty string.
  EXPECT_TRUE(in) << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tavrel::testing
