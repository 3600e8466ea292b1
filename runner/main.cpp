// tavrel-run: runs one script file the way the workbench runs the editor text, without a
// window, and prints what the console output box would hold.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "builtins/groups.h"
#include "engine/compiled.h"
#include "engine/context.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "runner/console_host.h"
#include "turtle/turtle_builtins.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitScriptError = 1;
constexpr int kExitUsage = 2;

int Usage(const char* message) {
  if (message) std::fprintf(stderr, "tavrel-run: %s\n", message);
  std::fprintf(stderr, "usage: tavrel-run [--canvas WxH] [--save FILE] SCRIPT\n");
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrel;
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(nullptr);
      return kExitOk;
    }
    if (arg.size() > 1 && arg[0] == '-') return Usage(("unknown option " + arg).c_str());
    if (!scriptPath.empty()) return Usage("only one script can be run");
    scriptPath = arg;
  }
  if (scriptPath.empty()) return Usage("no script given");

  std::string bytes;
  if (!ReadWholeFile(scriptPath, bytes)) {
    std::fprintf(stderr, "tavrel-run: cannot read %s: %s\n", scriptPath.c_str(), std::strerror(errno));
    return kExitUsage;
  }
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(scriptPath, ec);
  std::string name = ScriptPathText(std::filesystem::path(scriptPath).filename().string());

  ConsoleHost host;
  SetHost(&host);
  PutEngineToRest();
  RegisterCoreBuiltins();
  SetWorkingDirectory(ScriptPathText(absolute.parent_path().string()));
  RegisterTurtleBuiltins();

  // A compiled script starts with a zero byte; a text script is taken up to its first one.
  bool compiled = !bytes.empty() && bytes.front() == '\0';
  std::string text;
  if (compiled) {
    if (bytes.size() >= 6) text = ReadCompiledScript(bytes);
  } else {
    text = bytes.substr(0, bytes.find('\0'));
  }

  GlobalTable().Clear();
  host.AppendConsoleText(name + " 开始运行\r\n");
  RunScriptText(text, compiled);
  if (LastError().empty()) {
    host.AppendConsoleText(name + " 运行完毕\r\n");
    return kExitOk;
  }
  host.AppendConsoleText("错误信息：" + LastError() + "\r\n 异常终止\r\n");
  return kExitScriptError;
}
