// tavrel-run: runs one script file the way the workbench runs the editor text, without a
// window, and prints what the console output box would hold. The turtle draws on a canvas
// of its own, which --save writes to a picture file after the run and --gif keeps as an
// animation of the run; the canvas, and Qt with it, is loaded only when a script first
// needs it (runner/canvas_module.h) or the run is kept. When the run ends with an error,
// standard error explains it. --check runs nothing: it looks the script over for the
// mistakes that run without an error and lists them on standard error.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "builtins/classroom_settings.h"
#include "diagnostics/code_check.h"
#include "diagnostics/explanations.h"
#include "engine/allocator.h"
#include "engine/classroom.h"
#include "engine/compiled.h"
#include "engine/encoding.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "engine/temporary_files.h"
#include "runner/canvas_loader.h"
#include "runner/canvas_size.h"
#include "runner/console_host.h"
#include "turtle_core/bindings.h"
#include "turtle_core/turtle_group.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitScriptError = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "usage: tavrel-run [--canvas WxH] [--save FILE] [--gif FILE] [--classroom] SCRIPT\n"
    "       tavrel-run --check SCRIPT\n";

constexpr char kHelp[] =
    "Runs a Tavrel script without a window and prints what the console would show.\n"
    "SCRIPT is a script file (code page 936 or UTF-8 text, or a compiled .ejb file);\n"
    "- reads the script from standard input. Options come before SCRIPT, in any order;\n"
    "-- ends them.\n"
    "\n"
    "  --canvas WxH   the size of the turtle's canvas (default 800x600)\n"
    "  --save FILE    writes the drawing to FILE (.png or .bmp) after the run\n"
    "  --gif FILE     keeps the run as an animated GIF in FILE\n"
    "  --classroom    keeps the script within its own folder (the classroom profile)\n"
    "  --check        runs nothing: lists on standard error, one \"SCRIPT:LINE: text\"\n"
    "                 each, the mistakes that run without an error: a loop or an if\n"
    "                 without its end, a built-in's name followed by a value without\n"
    "                 brackets, a text without quotes, an unclosed quote, and = inside\n"
    "                 the brackets of a condition\n"
    "  -h, --help     shows this help and exits\n"
    "  --version      shows the version and exits\n"
    "\n"
    "Exit status: 0 after a normal end, 1 after a script error, 2 when the script cannot\n"
    "be read, the command line is wrong, the canvas does not fit in the memory left or\n"
    "the drawing cannot be saved. With --check: 0 when nothing was found, 1 when\n"
    "something was.\n";

int Usage(const char* message) {
  if (message) std::fprintf(stderr, "tavrel-run: %s\n", message);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// Reads the script's bytes: from standard input for "-", else from the file.
bool ReadScript(const std::string& path, std::string& bytes) {
  if (path != "-") return tavrel::ReadWholeFile(path, bytes);
  bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  return !std::cin.bad();
}

// A UTF-8 script is read as code page 936, where a character without a form becomes "?";
// the user learns which character that was, on standard error, not through a puzzling run.
void WarnAboutUnencodable(const std::string& path, const tavrel::FileText& text) {
  if (text.encoding == tavrel::FileEncoding::kCodePage936) return;
  std::string bytes;
  tavrel::UnencodableCharacter problem;
  if (tavrel::EncodeFileText(text.AsUtf8(), tavrel::FileEncoding::kCodePage936, bytes, problem)) return;
  std::fprintf(stderr, "tavrel-run: %s, line %zu: \"%s\" (U+%04X) has no code page 936 form and runs as \"?\"\n",
               path.c_str(), problem.line, problem.character.c_str(), static_cast<unsigned>(problem.CodePoint()));
}

// The picture format of a --save file, by its extension; "" for one the runner cannot write.
std::string SaveFormat(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return "png";
  if (extension == ".bmp") return "bmp";
  return "";
}

// Writes what the window would show below the sprite; false (with a message) on failure.
bool SaveCanvas(tavrel::CanvasLoader& loader, const std::string& path) {
  const tavrel::RunnerCanvas* canvas = loader.Canvas();
  const bool saved = canvas && canvas->Save(path, SaveFormat(path));
  if (!saved) std::fprintf(stderr, "tavrel-run: cannot write %s\n", path.c_str());
  return saved;
}

// The code check's warnings, one "SCRIPT:LINE: text" line each, in UTF-8; true when there
// were any.
bool ReportCodeWarnings(const std::string& path, std::string_view scriptText) {
  const std::vector<tavrel::CodeWarning> warnings = tavrel::CheckScript(scriptText);
  for (const tavrel::CodeWarning& w : warnings)
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), w.line, tavrel::GbkToUtf8(w.text).c_str());
  return !warnings.empty();
}

// The explanation of the run's error, one sentence a line, in UTF-8.
void ExplainError(const tavrel::ScriptError& error, std::string_view scriptText) {
  const tavrel::Diagnosis diagnosis = tavrel::Diagnose(error, tavrel::SurroundingsAfterRun(error, scriptText));
  for (const std::string& line : diagnosis.Lines()) std::fprintf(stderr, "%s\n", tavrel::GbkToUtf8(line).c_str());
}

// The grader learns of the calls the classroom profile refused through a file it opens
// for the runner and names by its descriptor: a script can print anything, but it cannot
// reach that file. One line a refusal: script, line, path and the line's text, UTF-8,
// separated by tabs.
constexpr char kRefusalsVariable[] = "TAVREL_REFUSALS_FD";
constexpr int kMaxReportedRefusals = 5;
int g_refusalsFd = -1;
int g_refusalsReported = 0;
std::string_view g_startedScriptText;

// The text of a line of the script the run started (1-based), "" past its end.
std::string_view StartedScriptLine(int32_t line) {
  std::string_view text = g_startedScriptText;
  for (int32_t n = 1; n < line && !text.empty(); ++n) {
    const size_t end = text.find('\n');
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

// A field of a refusal's line: one line of UTF-8, cut short so that a script with a huge
// line or path cannot push the other refusals out of what the grader reads.
std::string RefusalField(std::string text) {
  constexpr size_t kMaxFieldBytes = 300;
  if (text.size() > kMaxFieldBytes) {
    size_t cut = kMaxFieldBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    text += "…";
  }
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

void ReportRefusal(const tavrel::ClassroomRefusal& refusal) {
  if (g_refusalsFd < 0 || g_refusalsReported >= kMaxReportedRefusals) return;
  ++g_refusalsReported;
  const std::string code = refusal.scriptName.empty() ? std::string(StartedScriptLine(refusal.line)) : std::string();
  const std::string line = RefusalField(tavrel::GbkToUtf8(refusal.scriptName)) + "\t" + std::to_string(refusal.line) + "\t" +
                           RefusalField(std::string(refusal.path)) + "\t" + RefusalField(tavrel::GbkToUtf8(code)) + "\n";
  if (write(g_refusalsFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) g_refusalsFd = -1;
}

// Starts telling the refusals when the grader asked for them.
void ReportRefusalsIfAsked(std::string_view scriptText) {
  const char* fd = std::getenv(kRefusalsVariable);
  if (!fd || !tavrel::ClassroomProfileIsOn()) return;
  char* end = nullptr;
  const long number = std::strtol(fd, &end, 10);
  if (end == fd || *end != '\0' || number < 3 || number > 1023) return;
  g_refusalsFd = static_cast<int>(number);
  g_startedScriptText = scriptText;
  tavrel::SetClassroomRefusalObserver(ReportRefusal);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrel;
  TuneAllocatorForScripts();
  std::string scriptPath;
  std::string savePath;
  std::string gifPath;
  int canvasWidth = kDefaultCanvasWidth, canvasHeight = kDefaultCanvasHeight;
  bool optionsEnded = false;
  bool classroom = false;
  bool checkOnly = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      if (!scriptPath.empty()) return Usage("only one script can be run");
      scriptPath = arg;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return kExitOk;
    }
    if (arg == "--version") {
      std::printf("tavrel-run %s\n", TAVREL_VERSION);
      return kExitOk;
    }
    if (arg == "--classroom") {
      classroom = true;
      continue;
    }
    if (arg == "--check") {
      checkOnly = true;
      continue;
    }
    if (arg == "--canvas" || arg == "--save" || arg == "--gif") {
      if (i + 1 >= argc) return Usage((arg + " needs a value").c_str());
      std::string value = argv[++i];
      if (arg == "--canvas" && !ParseCanvasSize(value, canvasWidth, canvasHeight))
        return Usage(("--canvas takes WxH with sides from 1 to " + std::to_string(kMaxCanvasSide) + ", not " + value).c_str());
      if (arg == "--save" && SaveFormat(value).empty())
        return Usage(("--save takes a .png or .bmp file, not " + value).c_str());
      if (arg == "--save" || arg == "--gif") {
        // The run makes the script's folder the current one; a relative path given on the
        // command line means the folder the runner was started in.
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(value, ec);
        (arg == "--save" ? savePath : gifPath) = ec ? value : absolute.string();
      }
      continue;
    }
    return Usage(("unknown option " + arg).c_str());
  }
  if (scriptPath.empty()) return Usage("no script given");
  // A canvas that the memory cannot hold would get the runner killed, or leave it drawing
  // into pictures that were never made: it is refused before anything is allocated.
  if (const std::string problem = CanvasMemoryProblem(canvasWidth, canvasHeight, RunnerMemoryRoom()); !problem.empty()) {
    std::fprintf(stderr, "tavrel-run: %s\n", problem.c_str());
    return kExitUsage;
  }

  std::string bytes;
  if (!ReadScript(scriptPath, bytes)) {
    std::fprintf(stderr, "tavrel-run: cannot read %s: %s\n", scriptPath.c_str(), std::strerror(errno));
    return kExitUsage;
  }
  // A script from standard input runs in the current directory and, like editor text that
  // belongs to no file, has no name.
  const bool fromStandardInput = scriptPath == "-";
  std::error_code ec;
  std::filesystem::path folder =
      fromStandardInput ? std::filesystem::current_path(ec) : std::filesystem::absolute(scriptPath, ec).parent_path();
  std::string name = fromStandardInput ? std::string() : ScriptPathText(std::filesystem::path(scriptPath).filename().string());

  // The canvas draws offscreen unless a platform is given. It is chosen here, before the
  // run, also when the script never draws: the programs that a script starts inherit it.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ConsoleHost host;
  TurtleBindings bindings;
  bindings.host = &host;
  CanvasLoader canvas(argc, argv, canvasWidth, canvasHeight, bindings);
  host.SetBeforeWait([&canvas] {
    if (RunnerCanvas* loaded = canvas.Loaded()) loaded->LetEventsThrough();
  });
  BindingsScope bound(bindings);
  StartEngineWith(ScriptPathText(folder.string()), RegisterTurtleStandIns);
  // The script's own folder is the learner's folder.
  ApplyClassroomSettings(classroom);
  CountStaleTemporaryFilesAgainstClassroomCap(folder.string());

  // A compiled script starts with a zero byte; a text script is taken up to its first one.
  bool compiled = !bytes.empty() && bytes.front() == '\0';
  std::string text;
  RunRequest request;
  if (compiled) {
    if (bytes.size() >= 6) text = ReadCompiledScript(bytes);
  } else {
    const FileText file = FileText::FromFileBytes(bytes);
    if (file.problem.empty()) {
      WarnAboutUnencodable(scriptPath, file);
      text = file.AsGbk();
    } else {
      request.unreadable = file.problem;
      request.unreadableLine = static_cast<int32_t>(file.problemLine);
    }
  }
  if (checkOnly && !request.unreadable.empty()) {
    std::fprintf(stderr, "tavrel-run: %s: %s\n", scriptPath.c_str(), GbkToUtf8(request.unreadable).c_str());
    return kExitUsage;
  }
  if (checkOnly) return ReportCodeWarnings(scriptPath, text) ? kExitScriptError : kExitOk;

  // An animation starts with the canvas as the run finds it.
  if (!gifPath.empty()) {
    RunnerCanvas* recorded = canvas.Canvas();
    if (!recorded || !recorded->StartAnimation(gifPath)) {
      std::fprintf(stderr, "tavrel-run: cannot write %s\n", gifPath.c_str());
      return kExitUsage;
    }
  }

  ReportRefusalsIfAsked(text);
  request.text = text;
  request.normalised = compiled;
  request.scriptName = [&name] { return name; };
  const RunOutcome outcome = RunScript(request);
  host.Finish();
  if (outcome.end == RunEnd::ScriptError) ExplainError(outcome.error, text);
  // The canvas and the animation are kept however the run ended; 结束程序 ends the program
  // with its own code even when they cannot be written.
  bool saved = savePath.empty() || SaveCanvas(canvas, savePath);
  if (!gifPath.empty() && !canvas.Canvas()->FinishAnimation()) {
    std::fprintf(stderr, "tavrel-run: cannot write %s\n", gifPath.c_str());
    saved = false;
  }
  if (outcome.end == RunEnd::ProgramEnded) return outcome.exitCode;
  if (!saved) return kExitUsage;
  return outcome.end == RunEnd::ScriptError ? kExitScriptError : kExitOk;
}
