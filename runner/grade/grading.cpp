#include "runner/grade/grading.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "engine/console_messages.h"
#include "runner/canvas_module.h"
#include "runner/canvas_size.h"

namespace tavrel::grade {

namespace fs = std::filesystem;

namespace {

std::string LeftTrimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

// Copies the regular files and folders below `from`; links and devices are left behind,
// since a link would let the script read what it points to. False when the files add up
// to more than `room` bytes.
bool CopyTree(const fs::path& from, const fs::path& to, uint64_t& room) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
    const fs::file_status status = entry.symlink_status(error);
    const fs::path target = to / entry.path().filename();
    if (fs::is_directory(status)) {
      if (!fs::create_directory(target, error) || !CopyTree(entry.path(), target, room)) return false;
    } else if (fs::is_regular_file(status)) {
      const uint64_t size = entry.file_size(error);
      if (error || size > room) return false;
      room -= size;
      if (!fs::copy_file(entry.path(), target, error)) return false;
    }
  }
  return !error;
}

bool CopyLearnerFolder(const Submission& submission, const fs::path& work, uint64_t room) {
  if (!submission.filesOnly) return CopyTree(submission.folder, work, room);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(submission.folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!fs::is_regular_file(entry.symlink_status(error))) continue;
    if (std::find(submission.leftOut.begin(), submission.leftOut.end(), name) != submission.leftOut.end()) continue;
    const uint64_t size = entry.file_size(error);
    if (error || size > room) return false;
    room -= size;
    if (!fs::copy_file(entry.path(), work / name, error)) return false;
  }
  return !error;
}

// Removes a job's folder even where the script took the write permission off a folder.
void RemoveTree(const fs::path& folder) {
  std::error_code error;
  chmod(folder.c_str(), 0700);
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(folder, error);
}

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
  if (!ranToTheEnd || lines.empty()) return console;
  if (lines.size() >= 2 && lines.back() == texts.aborted && lines[lines.size() - 2].starts_with(texts.errorLead)) {
    const std::string error = lines[lines.size() - 2].substr(texts.errorLead.size());
    lines.resize(lines.size() - 2);
    console.endedWithError = true;
    // The error reads "script;line,行;text"; the script is "" for the learner's own.
    const size_t mark = error.find(texts.lineMark);
    const size_t semicolon = mark == std::string::npos ? std::string::npos : error.rfind(';', mark);
    if (semicolon == std::string::npos) {
      console.errorText = error;
      return console;
    }
    console.errorScript = error.substr(0, semicolon);
    console.errorLine = std::atoi(error.substr(semicolon + 1, mark - semicolon - 1).c_str());
    console.errorText = error.substr(mark + texts.lineMark.size());
  } else if (LeftTrimmed(lines.back()).ends_with(texts.finished)) {
    lines.pop_back();
  }
  return console;
}

Result GradeSubmission(const Submission& submission, const Task& task, const GradeSettings& settings, int jobNumber) {
  Result result;
  result.learner = submission.learner;
  result.script = submission.relative;
  if (submission.script.empty()) {
    result.status = kError;
    result.errorText = submission.problem;
    return result;
  }
  const fs::path job = fs::path(settings.temporaryRoot) / std::to_string(jobNumber);
  const fs::path work = job / "work";
  std::error_code error;
  fs::create_directories(work, error);
  if (error || !CopyLearnerFolder(submission, work, settings.limits.fileBytes)) {
    RemoveTree(job);
    result.status = kError;
    result.errorText = "无法复制学生的文件夹（文件夹过大或无法读取）";
    return result;
  }

  int width = task.canvasWidth, height = task.canvasHeight;
  if (width == 0 && !task.reference.isNull()) {
    width = task.reference.width();
    height = task.reference.height();
  }
  // The drawing comes back as a BMP, which the runner writes at once, unless it would pass
  // the file limit: a PNG's filters and compression cost more than the rest of most runs.
  const uint64_t bmpBytes = 54 + ((static_cast<uint64_t>(width > 0 ? width : kDefaultCanvasWidth) * 3 + 3) & ~3ull) *
                                     static_cast<uint64_t>(width > 0 ? height : kDefaultCanvasHeight);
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
  SandboxLimits limits = settings.limits;
  const SandboxOutcome outcome = RunFenced(run, limits);
  result.seconds = outcome.seconds;

  const bool finished = outcome.started && !outcome.timedOut && !outcome.outputCapped && outcome.signal == 0 &&
                        (outcome.exitCode == 0 || outcome.exitCode == 1);
  RunnerConsole console = SplitRunnerConsole(outcome.output, finished);
  result.console = Join(console.lines);
  if (!outcome.started) {
    result.status = kCrashed;
    result.errorText = "无法启动 tavrel-run";
  } else if (outcome.timedOut) {
    result.status = kTimeout;
    result.errorText = "超过时间限制（" + Seconds(limits.seconds) + " 秒），已被终止";
  } else if (outcome.outputCapped) {
    result.status = kTimeout;
    result.errorText = "输出超过 " + std::to_string(limits.outputBytes / 1024) + " KiB 的上限，已被终止";
  } else if (outcome.signal != 0) {
    result.status = kCrashed;
    result.errorText = "运行异常结束（信号 " + std::to_string(outcome.signal) + "）";
  } else if (outcome.exitCode == 1 && console.endedWithError) {
    result.status = kError;
    result.errorLine = console.errorLine;
    result.errorScript = console.errorScript;
    result.errorText = console.errorText;
  } else if (outcome.exitCode != 0) {
    result.status = kCrashed;
    std::string message = outcome.errors;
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
      const PictureComparison comparison = ComparePictures(drawing, task.reference);
      result.pictureDifference = comparison.difference;
      result.differenceThumbnail = Thumbnail(comparison.picture, kThumbnailWidth);
    }
  }
  if (result.status.empty()) {
    const bool consoleWrong = result.consoleMatch == false;
    const bool pictureWrong = !task.reference.isNull() && (!result.pictureDifference || *result.pictureDifference > task.pictureTolerance);
    result.status = consoleWrong || pictureWrong ? kFailed : kPassed;
  }
  RemoveTree(job);
  return result;
}

}  // namespace tavrel::grade
