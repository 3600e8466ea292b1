// Runs scripts in-process for tests: registers the built-in groups, captures the console
// and answers dialogs from a queue.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host.h"

namespace tavrel::testing {

struct ProgramExit {
  int code;
};

class CapturingHost : public Host {
 public:
  void AppendConsoleText(std::string_view text) override { console += text; }
  int MessageBox(std::string_view text, int style, std::string_view caption) override;
  bool InputBox(std::string_view prompt, std::string_view caption, std::string_view initial, int mode,
                std::string& entered) override;
  void Delay(int milliseconds) override { delays.push_back(milliseconds); }
  // 结束程序 leaves the test through an exception instead of ending the process.
  [[noreturn]] void ExitProgram(int code) override { throw ProgramExit{code}; }

  std::string console;
  std::vector<std::string> messages;  // "caption|text|style"
  std::deque<std::string> inputs;     // answers of input boxes; empty means Cancel
  std::vector<int> delays;
};

// Registers every group without the turtle (and a 控台输出 that writes to the host), and
// makes a fresh CapturingHost current.
CapturingHost& PrepareEngine();

struct RunOutcome {
  std::string console;    // what 控台输出 wrote
  std::string lastError;  // "" when the run ended without an error
  std::string result;     // the top-level script's return value
};

// Runs a code page 936 script text as the run action does (globals emptied first).
RunOutcome RunScript(std::string_view text);

// Evaluates an expression by running "#r=EXPRESSION" and returns the value of #r, or the
// error message prefixed with "ERROR:".
std::string Evaluate(std::string_view expression);

// A named expression and the text it must evaluate to.
struct ExpressionCase {
  const char* name;
  std::string expression;
  std::string expected;
};

// Evaluates every expression; a failure names the case and shows the expression as UTF-8.
void ExpectEvaluations(std::initializer_list<ExpressionCase> cases);

// The names stand in the registry one after another, in this order; returns the position
// after the last (the registry's size when a name is missing).
size_t ExpectRegisteredInOrder(std::initializer_list<const char*> names);

// Lines joined with CR LF.
std::string Lines(std::initializer_list<std::string_view> lines);

// A folder under the system's temporary directory, removed when the object goes.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file (name relative to the folder) with the given bytes.
  void Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

}  // namespace tavrel::testing
