// Runs tavrel-run on a script written for the test, in a folder of its own.
#pragma once

#include <filesystem>
#include <string>

namespace tavrel::testing {

class RunnerFolder {
 public:
  RunnerFolder();
  ~RunnerFolder();
  RunnerFolder(const RunnerFolder&) = delete;
  RunnerFolder& operator=(const RunnerFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a UTF-8 script as code page 936 and runs it with the options (already quoted
  // for the shell); the exit status. Standard output and error are kept apart.
  int Run(const std::string& utf8Script, const std::string& options = std::string());
  std::string Output() const;
  std::string Errors() const;

 private:
  std::filesystem::path path_;
};

// The bytes of a file.
std::string ReadText(const std::filesystem::path& path);

}  // namespace tavrel::testing
