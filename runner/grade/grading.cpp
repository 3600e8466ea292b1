#include "runner/grade/grading.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/console_messages.h"
#include "engine/encoding.h"
#include "engine/paths.h"
#include "runner/canvas_module.h"
#include "runner/canvas_size.h"
#include "turtle_core/bmp_writer.h"

namespace tavrel::grade {

namespace fs = std::filesystem;

namespace {

// The runner writes the calls the classroom profile refused to the descriptor this names.
constexpr char kRefusalsVariable[] = "TAVREL_REFUSALS_FD";

std::string LeftTrimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

// A file of the learner's folder, to be copied for the run.
struct FolderFile {
  fs::path source;
  fs::path relative;
  uint64_t size = 0;
};

// Lists the regular files and folders below `from`; links and devices are left behind,
// since a link would let the script read what it points to.
void ListTree(const fs::path& from, const fs::path& relative, int depth, std::vector<fs::path>& folders,
              std::vector<FolderFile>& files, std::vector<std::string>& skipped) {
  std::error_code error;
  fs::directory_iterator entries(from, error);
  if (error) {
    skipped.push_back(relative.string() + "（无法读取）");
    return;
  }
  for (const fs::directory_entry& entry : entries) {
    const fs::file_status status = entry.symlink_status(error);
    const fs::path name = relative / entry.path().filename();
    if (fs::is_directory(status) && depth < 32) {
      folders.push_back(name);
      ListTree(entry.path(), name, depth + 1, folders, files, skipped);
    } else if (fs::is_regular_file(status)) {
      files.push_back({entry.path(), name, entry.file_size(error)});
    }
  }
}

// Copies what the run needs into `work`: the script first, then the other files from the
// smallest up while they fit into `room`. A file that is too large or cannot be read is
// left out and named in `skipped`; one learner's video must not keep the script from
// running. False only when the script itself cannot be copied.
bool CopyLearnerFolder(const Submission& submission, const fs::path& work, uint64_t room, std::vector<std::string>& skipped) {
  std::vector<fs::path> folders;
  std::vector<FolderFile> files;
  std::error_code error;
  if (submission.filesOnly) {
    for (const fs::directory_entry& entry : fs::directory_iterator(submission.folder, error)) {
      const std::string name = entry.path().filename().string();
      if (!fs::is_regular_file(entry.symlink_status(error))) continue;
      if (std::find(submission.leftOut.begin(), submission.leftOut.end(), name) != submission.leftOut.end()) continue;
      files.push_back({entry.path(), name, entry.file_size(error)});
    }
  } else {
    ListTree(submission.folder, fs::path(), 0, folders, files, skipped);
  }
  const fs::path script = fs::path(submission.script).filename();
  std::stable_sort(files.begin(), files.end(), [&](const FolderFile& a, const FolderFile& b) {
    const bool aScript = a.relative == script, bScript = b.relative == script;
    return aScript != bScript ? aScript : a.size < b.size;
  });
  for (const fs::path& folder : folders) fs::create_directories(work / folder, error);
  bool scriptCopied = false;
  for (const FolderFile& file : files) {
    const bool isScript = file.relative == script;
    if (file.size > room) {
      skipped.push_back(file.relative.string() + "（过大，" + std::to_string((file.size + (1 << 20) - 1) >> 20) + " MiB）");
      continue;
    }
    if (!fs::copy_file(file.source, work / file.relative, error)) {
      skipped.push_back(file.relative.string() + "（无法读取）");
      continue;
    }
    room -= file.size;
    if (isScript) scriptCopied = true;
  }
  return scriptCopied;
}

}  // namespace

void RemoveFolderTree(const fs::path& folder) {
  std::error_code error;
  chmod(folder.c_str(), 0700);
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(folder, error);
}

namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> Environment(const fs::path& job, const fs::path& work) {
  std::vector<std::string> environment = {
      "PATH=/usr/bin:/bin",
      "HOME=" + job.string(),
      "XDG_CACHE_HOME=" + (job / ".cache").string(),
      "XDG_CONFIG_HOME=" + (job / ".config").string(),
      "TMPDIR=" + work.string(),
      "LANG=C.UTF-8",
      "QT_QPA_PLATFORM=offscreen",
      // Forty scripts playing their music at once would help nobody.
      "SDL_AUDIODRIVER=dummy",
  };
  if (const char* settings = std::getenv("TAVREL_CLASSROOM_INI")) environment.push_back(std::string("TAVREL_CLASSROOM_INI=") + settings);
  return environment;
}

bool IsOneColour(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  const QRgb first = rgb.pixel(0, 0) | 0xFF000000u;
  for (int y = 0; y < rgb.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if ((row[x] | 0xFF000000u) != first) return false;
  }
  return true;
}

// A text with the job's folders taken out: a path in the working folder as the learner
// wrote it ("../outside.txt" rather than "/tmp/tavrel-grade-…/5/work/../outside.txt").
std::string WithoutJobFolder(std::string text, const fs::path& work, const fs::path& job) {
  for (const std::string& folder : {work.string() + "/", work.string(), job.string() + "/", job.string()}) {
    const std::string replacement = folder == work.string() ? "." : "";
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + replacement.size()))
      text.replace(at, folder.size(), replacement);
  }
  return text;
}

// The refusals the runner wrote: one line each, script, line, path and the line's text
// separated by tabs. Only the first few are written, so little is read.
std::vector<RefusedCall> ReadRefusals(int fd, const fs::path& work) {
  std::string text(16 << 10, '\0');
  const ssize_t length = pread(fd, text.data(), text.size(), 0);
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  std::vector<RefusedCall> calls;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    std::vector<std::string> fields;
    for (size_t field = start; field <= end;) {
      size_t tab = text.find('\t', field);
      if (tab == std::string::npos || tab > end) tab = end;
      fields.push_back(text.substr(field, tab - field));
      field = tab + 1;
    }
    start = end + 1;
    if (fields.size() != 4) continue;
    RefusedCall call;
    call.script = fields[0];
    call.line = std::atoi(fields[1].c_str());
    call.target = WithoutJobFolder(fields[2], work, work.parent_path());
    call.code = fields[3];
    calls.push_back(std::move(call));
  }
  return calls;
}

// The learner's script as UTF-8 text for the report; "" for a compiled one.
std::string LearnerSource(const std::string& path) {
  constexpr uint64_t kMaxSourceBytes = 256 << 10;
  std::error_code error;
  if (fs::file_size(path, error) > kMaxSourceBytes || error) return std::string();
  std::string bytes;
  if (!ReadWholeFile(path, bytes) || (!bytes.empty() && bytes.front() == '\0')) return std::string();
  return FileText::FromFileBytes(bytes).AsUtf8();
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

}  // namespace

RunnerConsole SplitRunnerConsole(const std::string& output, bool ranToTheEnd) {
  // The runner prints the engine's console lines in UTF-8.
  const RunConsoleMessages& texts = RunConsoleTextsUtf8();
  RunnerConsole console;
  console.lines = ConsoleLines(output);
  std::vector<std::string>& lines = console.lines;
  if (!lines.empty() && lines.front().ends_with(texts.started)) lines.erase(lines.begin());
  if (ranToTheEnd && lines.size() >= 2 && lines.back() == texts.aborted && lines[lines.size() - 2].starts_with(texts.errorLead)) {
    const std::string error = lines[lines.size() - 2].substr(texts.errorLead.size());
    lines.resize(lines.size() - 2);
    console.endedWithError = true;
    // The error reads "script;line,行;text"; the script is "" for the learner's own.
    const size_t mark = error.find(texts.lineMark);
    const size_t semicolon = mark == std::string::npos ? std::string::npos : error.rfind(';', mark);
    if (semicolon == std::string::npos) {
      console.errorText = error;
    } else {
      console.errorScript = error.substr(0, semicolon);
      console.errorLine = std::atoi(error.substr(semicolon + 1, mark - semicolon - 1).c_str());
      console.errorText = error.substr(mark + texts.lineMark.size());
    }
  } else if (ranToTheEnd && !lines.empty() && LeftTrimmed(lines.back()).ends_with(texts.finished)) {
    lines.pop_back();
  }
  // Empty lines the script printed last stood before the end line; they cannot be seen
  // either.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return console;
}

const char* StatusName(Status status) {
  switch (status) {
    case Status::kPassed: return "passed";
    case Status::kFailed: return "failed";
    case Status::kRan: return "ran";
    case Status::kError: return "error";
    case Status::kTimeout: return "timeout";
    case Status::kOutputLimit: return "output_limit";
    case Status::kCrashed: return "crashed";
  }
  return "";
}

const char* StatusLabel(Status status) {
  switch (status) {
    case Status::kPassed: return "通过";
    case Status::kFailed: return "未通过";
    case Status::kRan: return "已运行";
    case Status::kError: return "出错";
    case Status::kTimeout: return "超时";
    case Status::kOutputLimit: return "输出过多";
    case Status::kCrashed: return "崩溃";
  }
  return "";
}

bool PictureIsWrong(const Task& task, std::optional<double> difference) {
  return !task.reference.isNull() && (!difference || *difference > task.pictureTolerance);
}

Result GradeSubmission(const Submission& submission, const Task& task, const GradeSettings& settings, int jobNumber) {
  Result result;
  result.learner = submission.learner;
  result.script = submission.relative;
  if (submission.script.empty()) {
    result.status = Status::kError;
    result.errorText = submission.problem;
    return result;
  }
  result.source = LearnerSource(submission.script);
  const fs::path job = fs::path(settings.temporaryRoot) / std::to_string(jobNumber);
  const fs::path work = job / "work";
  std::error_code error;
  fs::create_directories(work, error);
  if (error || !CopyLearnerFolder(submission, work, settings.limits.fileBytes, result.skippedFiles)) {
    RemoveFolderTree(job);
    result.status = Status::kError;
    result.errorText = "无法复制学生的脚本（文件过大或无法读取）";
    return result;
  }

  int width = task.canvasWidth, height = task.canvasHeight;
  if (width == 0 && !task.reference.isNull()) {
    width = task.reference.width();
    height = task.reference.height();
  }
  // The drawing comes back as a BMP, which the runner writes at once, unless it would pass
  // the file limit: a PNG's filters and compression cost more than the rest of most runs.
  const uint64_t bmpBytes = Bmp24FileBytes(static_cast<uint32_t>(width > 0 ? width : kDefaultCanvasWidth),
                                           static_cast<uint32_t>(width > 0 ? height : kDefaultCanvasHeight));
  const fs::path drawingPath = job / (bmpBytes <= settings.limits.fileBytes ? "drawing.bmp" : "drawing.png");
  SandboxJob run;
  run.command = {settings.runner, "--classroom", "--save", drawingPath.string()};
  if (width > 0) run.command.insert(run.command.end(), {"--canvas", std::to_string(width) + "x" + std::to_string(height)});
  run.command.push_back((work / fs::path(submission.script).filename()).string());
  run.jobFolder = job.string();
  run.workFolder = work.string();
  // The runner and the canvas module that it loads when the script draws.
  const fs::path runnerFolder = fs::path(settings.runner).parent_path();
  run.readOnlyFolders = {runnerFolder.string()};
  const fs::path moduleFolder = CanvasModuleFolder(runnerFolder);
  if (moduleFolder != runnerFolder && fs::is_directory(moduleFolder, error))
    run.readOnlyFolders.push_back(moduleFolder.string());
  run.inputFile = task.inputPath;
  run.environment = Environment(job, work);
  // The refusals come back in a file outside the learner's folder, which the script cannot
  // reach; the runner writes to it through the descriptor it inherits.
  const fs::path refusalsPath = job / "refusals";
  const int refusals = open(refusalsPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (refusals >= 0) {
    run.passedFd = refusals;
    run.environment.push_back(std::string(kRefusalsVariable) + "=" + std::to_string(kPassedFdNumber));
  }
  const SandboxOutcome outcome = RunFenced(run, settings.limits);
  if (refusals >= 0) {
    result.refused = ReadRefusals(refusals, work);
    close(refusals);
  }
  result.seconds = outcome.seconds;

  const bool finished = outcome.started && !outcome.timedOut && !outcome.outputCapped && outcome.signal == 0 &&
                        (outcome.exitCode == 0 || outcome.exitCode == 1);
  RunnerConsole console = SplitRunnerConsole(outcome.output, finished);
  // The learner wrote paths relative to the folder; the grader's temporary folder means
  // nothing to the teacher.
  for (std::string& line : console.lines) line = WithoutJobFolder(line, work, job);
  console.errorText = WithoutJobFolder(console.errorText, work, job);
  result.console = Join(console.lines);

  std::optional<Status> ending;  // how the run ended, when that decides the status
  if (!outcome.started) {
    ending = Status::kCrashed;
    result.errorText = "无法启动 tavrel-run";
  } else if (outcome.timedOut) {
    ending = Status::kTimeout;
    result.errorText = "超过时间限制（" + Seconds(settings.limits.seconds) + " 秒），已被终止";
  } else if (outcome.outputCapped) {
    ending = Status::kOutputLimit;
    result.errorText = "输出超过 " + std::to_string(settings.limits.outputBytes / 1024) + " KiB 的上限，已被终止";
  } else if (outcome.signal != 0) {
    ending = Status::kCrashed;
    result.errorText = "运行异常结束（信号 " + std::to_string(outcome.signal) + "）";
  } else if (outcome.exitCode == 1 && console.endedWithError) {
    ending = Status::kError;
    result.errorLine = console.errorLine;
    result.errorScript = console.errorScript;
    result.errorText = console.errorText;
  } else if (outcome.exitCode != 0) {
    ending = Status::kCrashed;
    std::string message = WithoutJobFolder(outcome.errors, work, job);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    result.errorText = message.empty() ? "tavrel-run 以状态 " + std::to_string(outcome.exitCode) + " 结束" : message;
  }

  if (task.expected) {
    ConsoleComparison comparison = CompareConsole(*task.expected, console.lines);
    result.consoleMatch = comparison.matches;
    result.consoleRows = std::move(comparison.rows);
  }
  const QImage drawing(QString::fromStdString(drawingPath.string()));
  if (!drawing.isNull()) {
    result.canvasBlank = IsOneColour(drawing);
    // An empty canvas tells the teacher nothing unless it stands beside the reference.
    if (!result.canvasBlank || !task.reference.isNull()) result.drawingThumbnail = Thumbnail(drawing, kThumbnailWidth);
    if (!task.reference.isNull()) {
      const PictureComparison comparison = task.pictureMatch == PictureMatch::kShape
                                               ? CompareShapes(drawing, task.reference)
                                               : ComparePictures(drawing, task.reference);
      result.pictureDifference = comparison.difference;
      result.differenceThumbnail = Thumbnail(comparison.picture, kThumbnailWidth);
    }
  }
  if (ending) {
    result.status = *ending;
  } else if (!task.HasAnswer()) {
    result.status = Status::kRan;
  } else {
    const bool wrong = result.consoleMatch == false || PictureIsWrong(task, result.pictureDifference);
    result.status = wrong ? Status::kFailed : Status::kPassed;
  }
  RemoveFolderTree(job);
  return result;
}

}  // namespace tavrel::grade
