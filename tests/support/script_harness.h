// Runs scripts in-process for tests: registers the built-in groups, captures the console
// and answers dialogs from a queue.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host.h"
#include "engine/run.h"

namespace tavrel::testing {

class CapturingHost : public Host {
 public:
  void AppendConsoleText(std::string_view text) override { console += text; }
  int MessageBox(std::string_view text, int style, std::string_view caption) override;
  bool InputBox(std::string_view prompt, std::string_view caption, std::string_view initial, int mode,
                std::string& entered) override;
  void Delay(int milliseconds) override { delays.push_back(milliseconds); }

  std::string console;    // everything the runs wrote, their start and end lines too
  std::vector<std::string> messages;  // "caption|text|style"
  std::deque<std::string> inputs;     // answers of input boxes; empty means Cancel
  std::vector<int> delays;
};

// Registers every group without the turtle (and a 控台输出 that writes to the host), and
// binds a fresh CapturingHost for the rest of the test program, or until the next call.
CapturingHost& PrepareEngine();

// The engine's outcome (lastError is "" when the run ended without an error) and what
// the script wrote to the console between the run's start line and its end lines.
struct RunOutcome : tavrel::RunOutcome {
  std::string console;
};

// Runs a code page 936 script text through the engine's run function, as the run action
// does (globals emptied first); a failure is added when the console lines that the run
// writes around the script's own do not match how it ended.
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

// What a child process handed back, and whether it ended normally (not by a signal).
struct ChildOutcome {
  bool exited = false;
  std::string output;
};

// Runs work() in a forked child process (for limits and users that must not reach the
// test itself) and hands back the text it returns.
ChildOutcome RunInChildProcess(const std::function<std::string()>& work);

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
