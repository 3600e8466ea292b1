/*
 * Sets up the engine for in-process tests with a CapturingHost that collects console text, message
 * boxes and delays, and answers input boxes from a queue. PrepareEngine must run first in each
 * test: it rebuilds the registry and installs a fresh host. RunScript then runs a script and cuts
 * the start and end lines the run writes out of the captured console. Evaluate, ExpectEvaluations
 * and ExpectRegisteredInOrder build on it. The remaining helpers cover multi-line text, work done
 * in a forked child process, and temporary folders.
 */
#include "tests/support/script_harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "builtins/bindings.h"
#include "builtins/groups.h"
#include "engine/console_messages.h"
#include "engine/context.h"
#include "engine/encoding.h"
#include "engine/registry.h"

namespace tavrel::testing {

namespace {

// This is registered as 控台输出. It appends the first argument and a CR LF to whichever host is
// current.
void ConsoleOutput(ExecutorIndex e) { CurrentHost().AppendConsoleText(ArgumentValue(e, 1) + "\r\n"); }

}  // namespace

int CapturingHost::MessageBox(std::string_view text, int style, std::string_view caption) {
  // A script that sets no particular button gets the default button for the given style.
  messages.push_back(std::string(caption) + "|" + std::string(text) + "|" + std::to_string(style));
  return DefaultMessageBoxButton(style);
}

bool CapturingHost::InputBox(std::string_view, std::string_view, std::string_view, int, std::string& entered) {
  // An empty queue answers as Cancel and leaves `entered` as it was.
  if (inputs.empty()) return false;
  entered = inputs.front();
  inputs.pop_front();
  return true;
}

CapturingHost& PrepareEngine() {
  // These statics live until the program ends, and the scope binds the bindings only once. Each
  // call replaces the host, so a reference returned by an earlier call then refers to a destroyed
  // object.
  static std::unique_ptr<CapturingHost> host;
  static BuiltinBindings bindings;
  static BindingsScope bound(bindings);
  host = std::make_unique<CapturingHost>();
  bindings.host = host.get();
  ClearRegistry();
  PutEngineToRest();
  // The registry is cleared and the engine put to rest before anything is registered. 控台输出 is
  // added only after the core builtins.
  RegisterCoreBuiltins();
  RegisterBuiltin("控台输出", ConsoleOutput);
  return *host;
}

RunOutcome RunScript(std::string_view text) {
  // When the current host is not a CapturingHost, the outcome comes back without a console part
  // and nothing is checked.
  auto* host = dynamic_cast<CapturingHost*>(&CurrentHost());
  // Cleared first, so the console holds this run's lines only.
  if (host) host->console.clear();
  RunRequest request;
  request.text = text;
  RunOutcome outcome;
  // Only the engine's part of the outcome is assigned; `console` is filled below.
  static_cast<tavrel::RunOutcome&>(outcome) = tavrel::RunScript(request);
  if (!host) return outcome;

  // The script's own output stands between the start line and what the end adds.
  std::string_view console = host->console;
  std::string closing;
  // The expected ending depends on how the run ended. Any other end leaves `closing` empty, and
  // every console ends with an empty string.
  if (outcome.end == RunEnd::ScriptError) closing = RunErrorLines(outcome.lastError);
  if (outcome.end == RunEnd::Finished || outcome.end == RunEnd::Stopped) closing = RunFinishedLine("");
  const std::string opening = RunStartedLine("");
  // The size check keeps the start and end from overlapping. For example, console "AB" with
  // opening "AB" and closing "B" fails, because 2 < 2 + 1.
  if (console.starts_with(opening) && console.ends_with(closing) && console.size() >= opening.size() + closing.size()) {
    outcome.console = console.substr(opening.size(), console.size() - opening.size() - closing.size());
  } else if (outcome.end != RunEnd::NotStarted) {
    ADD_FAILURE() << "the run's console lines do not fit its end: " << GbkToUtf8(console);
  }
  return outcome;
}

std::string Evaluate(std::string_view expression) {
  RunOutcome outcome = RunScript("#r=" + std::string(expression));
  // An error message takes precedence, and the value of #r is not read then.
  if (!outcome.lastError.empty()) return "ERROR:" + outcome.lastError;
  return GlobalTable().GetValue("#r");
}

void ExpectEvaluations(std::initializer_list<ExpressionCase> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(Evaluate(c.expression), c.expected) << c.name << ": " << GbkToUtf8(c.expression);
}

size_t ExpectRegisteredInOrder(std::initializer_list<const char*> names) {
  const auto& entries = RegistryEntries();
  size_t first = 0;
  while (first < entries.size() && entries[first].name != *names.begin()) ++first;
  // All the names must fit from the found position on. With 10 entries and the first name at 7,
  // three names fit (7 + 3 = 10) but four do not.
  if (first + names.size() > entries.size()) {
    ADD_FAILURE() << GbkToUtf8(*names.begin()) << " and the names after it are not registered";
    return entries.size();
  }
  size_t i = first;
  for (const char* name : names) {
    // The position is counted from the first name, not from the start of the registry.
    EXPECT_EQ(entries[i].name, name) << "position " << i - first;
    ++i;
  }
  return i;
}

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  bool first = true;
  for (std::string_view line : lines) {
    // The separator goes only between lines: {"a", "b"} gives "a\r\nb", and an empty list gives
    // "".
    if (!first) text += "\r\n";
    first = false;
    text += line;
  }
  return text;
}

ChildOutcome RunInChildProcess(const std::function<std::string()>& work) {
  ChildOutcome outcome;
  int pipeEnds[2];
  // If the pipe or the fork fails, the default outcome is returned: not exited, no output.
  if (pipe(pipeEnds) != 0) return outcome;
  const pid_t child = fork();
  if (child < 0) return outcome;
  if (child == 0) {
    close(pipeEnds[0]);
    // The child's copy of the read end is closed, so only the parent reads. After writing, _exit
    // leaves without running the test program's exit handlers.
    const std::string output = work();
    (void)!write(pipeEnds[1], output.data(), output.size());
    _exit(0);
  }
  // The parent closes its write end so that read sees the end once the child's end closes.
  close(pipeEnds[1]);
  char buffer[256];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) outcome.output.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Both a death by signal and a nonzero exit count as not exited.
  outcome.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-test-XXXXXX").string();
  // mkdtemp both makes the folder and picks its unique name. On failure path_ stays empty, and the
  // destructor skips removal.
  if (char* made = mkdtemp(pattern.data())) path_ = made;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TemporaryFolder::Write(std::string_view name, std::string_view bytes) const {
  // The name is joined with "/" as given; an existing file is overwritten.
  std::ofstream out(path_ + "/" + std::string(name), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tavrel::testing
