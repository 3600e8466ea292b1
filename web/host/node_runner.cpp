// tavrel-run for node (build-web/tavrel-run.mjs): the WebAssembly build run the way
// tavrel-run runs a script, with the same arguments, console text and exit codes, so that
// what tests tavrel-run can test this build. Files are the real file system (NODERAWFS).
// Not here: --gif and --classroom, which belong to the desktop's runner.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>

#include "diagnostics/explanations.h"
#include "engine/compiled.h"
#include "engine/encoding.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "runner/canvas_size.h"
#include "web/host/script_source.h"
#include "web/host/web_canvas.h"
#include "web/host/web_host.h"

namespace {

// 0 means success and 1 a script error. 2 covers bad arguments, an unreadable script and a failed
// save.
constexpr int kExitOk = 0;
constexpr int kExitScriptError = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] = "usage: tavrel-run.mjs [--canvas WxH] [--save FILE] SCRIPT\n";

// Prints the message, if any, and the usage to standard error. It returns 2 so callers can return
// it directly.
int Usage(const char* message) {
  if (message) std::fprintf(stderr, "tavrel-run: %s\n", message);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// "-" reads the script from standard input until its end. Empty input still succeeds; only a
// stream error fails.
bool ReadScript(const std::string& path, std::string& bytes) {
  if (path != "-") return tavrel::ReadWholeFile(path, bytes);
  bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  return !std::cin.bad();
}

// Prints each line of the diagnosis to standard error, converted from code page 936 to UTF-8.
void ExplainError(const tavrel::ScriptError& error, std::string_view scriptText) {
  const tavrel::Diagnosis diagnosis = tavrel::Diagnose(error, tavrel::SurroundingsAfterRun(error, scriptText));
  for (const std::string& line : diagnosis.Lines()) std::fprintf(stderr, "%s\n", tavrel::GbkToUtf8(line).c_str());
}

// Ends the program through exit(), which flushes standard output and ends node with the
// code even when the run slept (an asynchronous main's return value would be lost).
[[noreturn]] void End(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

int Run(int argc, char** argv) {
  using namespace tavrel;
  std::string scriptPath, savePath;
  int canvasWidth = kDefaultCanvasWidth, canvasHeight = kDefaultCanvasHeight;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An argument is the script when options have ended or it is "-". It is also the script when
    // it is empty or does not start with '-'. A second script is a usage error.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      if (!scriptPath.empty()) return Usage("only one script can be run");
      scriptPath = arg;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    } else if (arg == "--canvas" || arg == "--save") {
      // The option's value is the next argument, consumed by ++i.
      if (i + 1 >= argc) return Usage((arg + " needs a value").c_str());
      std::string value = argv[++i];
      if (arg == "--canvas" && !ParseCanvasSize(value, canvasWidth, canvasHeight))
        return Usage(("--canvas takes WxH with sides from 1 to " + std::to_string(kMaxCanvasSide) + ", not " + value).c_str());
      if (arg == "--save") {
        if (PictureFormatOf(value).empty()) return Usage(("--save takes a .png or .bmp file, not " + value).c_str());
        std::error_code ec;
        // The save path is made absolute now, before StartEngine moves the working directory to
        // the script's folder. If that fails, the path is kept as given.
        std::filesystem::path absolute = std::filesystem::absolute(value, ec);
        savePath = ec ? value : absolute.string();
      }
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (scriptPath.empty()) return Usage("no script given");

  std::string bytes;
  if (!ReadScript(scriptPath, bytes)) {
    std::fprintf(stderr, "tavrel-run: cannot read %s: %s\n", scriptPath.c_str(), std::strerror(errno));
    return kExitUsage;
  }
  const bool fromStandardInput = scriptPath == "-";
  std::error_code ec;
  // The engine works in the script's own folder, or in the current one for standard input.
  // Standard input also gets an empty script name.
  std::filesystem::path folder =
      fromStandardInput ? std::filesystem::current_path(ec) : std::filesystem::absolute(scriptPath, ec).parent_path();
  std::string name = fromStandardInput ? std::string() : ScriptPathText(std::filesystem::path(scriptPath).filename().string());

  WebHost host;
  WebCanvas canvas(canvasWidth, canvasHeight, host, false);
  BindingsScope bound(canvas.Bindings());
  WebCanvas::StartEngine(ScriptPathText(folder.string()));

  const ScriptSource source = ScriptSource::FromBytes(bytes);
  RunRequest request;
  request.text = source.text;
  request.normalised = source.compiled;
  request.scriptName = [&name] { return name; };
  const RunOutcome outcome = RunScript(request);
  host.Finish();
  if (outcome.end == RunEnd::ScriptError) ExplainError(outcome.error, source.text);
  bool saved = true;
  // The canvas is saved even after a script error or a stop, so the picture drawn up to that point
  // is kept.
  if (!savePath.empty() && !canvas.Save(savePath)) {
    std::fprintf(stderr, "tavrel-run: cannot write %s\n", savePath.c_str());
    saved = false;
  }
  // The order sets priority: a script's own exit code beats a failed save, and a failed save (2)
  // beats a script error (1).
  if (outcome.end == RunEnd::ProgramEnded) return outcome.exitCode;
  if (!saved) return kExitUsage;
  return outcome.end == RunEnd::ScriptError ? kExitScriptError : kExitOk;
}

}  // namespace

// Run's code goes through End instead of being returned from main, so it reaches node even after
// the run slept.
int main(int argc, char** argv) { End(Run(argc, argv)); }
