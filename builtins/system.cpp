// System and multimedia: message and input boxes, starting programs, the beep,
// configuration files, the disk signature, an index-based choice, colour values, and
// sound and MP3 playback. Everything that needs the user goes through the host.
#include <algorithm>
#include <cstdint>

#include "builtins/arguments.h"
#include "builtins/disk_signature.h"
#include "builtins/groups.h"
#include "builtins/ini_file.h"
#include "builtins/process_start.h"
#include "builtins/sound.h"
#include "engine/bindings.h"
#include "engine/classroom.h"
#include "engine/gbk_text.h"
#include "engine/paths.h"
#include "engine/run.h"

namespace tavrel {

namespace {

// The input box's title when the script gives none.
constexpr const char* kInputBoxCaption = "请输入：";

constexpr int kDiskSignatureAttempts = 5;
constexpr int kDiskSignatureRetryMilliseconds = 100;

void MessageBoxBuiltin(ExecutorIndex e) {
  std::string text = ArgumentValue(e, 1);
  int32_t style = WholeArgument(e, 2);
  std::string caption = ArgumentValue(e, 3);
  SetResultValue(e, WholeToText(CurrentHost().MessageBox(text, style, caption)));
}

void InputBoxBuiltin(ExecutorIndex e) {
  std::string prompt = ArgumentValue(e, 1);
  std::string caption = ArgumentValue(e, 2);
  if (caption.empty()) caption = kInputBoxCaption;
  std::string initial = ArgumentValue(e, 3);
  // A missing mode reads as 0, which counts as 1 like every mode below 1.
  int32_t mode = std::clamp(WholeArgument(e, 5), 1, 4);
  std::string entered;
  bool confirmed = CurrentHost().InputBox(prompt, caption, initial, mode, entered);
  if (!confirmed) entered.clear();
  AssignVariable(e, ArgumentName(e, 4), entered);
  SetResultValue(e, TruthText(confirmed));
}

void RunBuiltin(ExecutorIndex e) {
  std::string commandLine = ArgumentValue(e, 1);
  bool wait = FlagArgumentAt(e, 2);
  // Argument 3, the window mode (empty means 2, clamped to 1..6), tells a Windows program
  // how to show its main window first. A Linux program places and shows its own windows,
  // so the mode has nothing to steer here.
  SetResultValue(e, TruthText(!ClassroomRefusesSystemChange() && StartProgram(commandLine, wait)));
}

void BeepBuiltin(ExecutorIndex) { CurrentHost().Beep(); }

// A configuration file named without a folder lives in the working directory; any other
// name is taken as it stands (relative names from the current directory).
std::string ProfilePath(std::string_view fileName) {
  bool hasFolder = false;
  for (size_t i = 0; i < fileName.size(); i += CharLength(fileName, i)) {
    if (fileName[i] == '\\' || fileName[i] == '/') hasFolder = true;
  }
  const std::string& folder = WorkingDirectory();
  // A name that names no file (FileSystemPath gives "") must not become the folder itself.
  const std::string name = FileSystemPath(fileName);
  if (hasFolder || folder.empty() || name.empty()) return name;
  return FileSystemPath(folder) + "/" + name;
}

// The profile service takes its names and values as zero-terminated texts.
std::string ProfileText(ExecutorIndex e, int32_t n) {
  std::string text = ArgumentValue(e, n);
  text.resize(std::min(text.size(), text.find('\0')));
  return text;
}

void ReadProfileItem(ExecutorIndex e) {
  std::string file = ArgumentValue(e, 1);
  std::string section = ProfileText(e, 2);
  std::string item = ProfileText(e, 3);
  if (file.empty() || section.empty() || item.empty()) {
    SetResultValue(e, std::string());
    return;
  }
  // A file the classroom keeps out of reach reads like a missing one.
  const std::string path = ProfilePath(file);
  const std::string defaultValue = ProfileText(e, 4);
  SetResultValue(e, ClassroomRefusesPath(path, ClassroomUse::kLookInside)
                        ? ProfileValue(std::string_view(), section, item, defaultValue)
                        : ReadProfileValue(path, section, item, defaultValue));
}

void WriteProfileItem(ExecutorIndex e) {
  std::string file = ArgumentValue(e, 1);
  std::string section = ProfileText(e, 2);
  std::string item = ProfileText(e, 3);
  std::string value = ProfileText(e, 4);
  // An item without a file, section or name could never be read back; nothing is written.
  // The classroom counts the file as growing by a new section with the item's line.
  bool written = false;
  if (!file.empty() && !section.empty() && !item.empty()) {
    const std::string path = ProfilePath(file);
    const uint64_t line = section.size() + item.size() + value.size() + 6;
    written = !ClassroomRefusesGrowth(path, line) && WriteProfileValue(path, section, item, value);
  }
  SetResultValue(e, TruthText(written));
}

void ProfileSectionNamesBuiltin(ExecutorIndex e) {
  std::string array = ArgumentName(e, 1);
  std::string file = ArgumentValue(e, 2);
  std::vector<std::string> names;
  if (!file.empty() && !ClassroomRefusesPath(ProfilePath(file), ClassroomUse::kLookInside))
    names = ReadProfileSectionNames(ProfilePath(file));
  FillArrayResult(e, array, names);
}

void DiskSignatureBuiltin(ExecutorIndex e) {
  int32_t signature = 0;
  for (int attempt = 0; attempt < kDiskSignatureAttempts; ++attempt) {
    signature = ReadDiskSignature();
    if (signature != 0) break;
    CurrentHost().Delay(kDiskSignatureRetryMilliseconds);
  }
  SetResultValue(e, WholeToText(signature));
}

void Choose(ExecutorIndex e) {
  // The selector stands at position 1, so alternative k stands at k + 2; the sum is taken
  // in 64 bits so that a selector near the largest whole number cannot wrap.
  int64_t position = int64_t{WholeArgument(e, 1)} + 2;
  if (position < 1 || position > ArgumentCount(e)) {
    SetResultValue(e, std::string());
    return;
  }
  SetResultValue(e, ArgumentValue(e, static_cast<int32_t>(position)));
}

void ColourValue(ExecutorIndex e) {
  int64_t red = WholeArgument(e, 1) & 255;
  int64_t green = WholeArgument(e, 2) & 255;
  int64_t blue = WholeArgument(e, 3) & 255;
  SetResultValue(e, WholeToText(blue * 65536 + green * 256 + red));
}

// The file-system path of a sound file; "" (which plays nothing) when the name is empty or
// the classroom keeps the file out of reach.
std::string SoundPath(std::string_view file) {
  if (file.empty()) return std::string();
  std::string path = FileSystemPath(file);
  return ClassroomRefusesPath(path, ClassroomUse::kLookInside) ? std::string() : path;
}

void PlaySoundBuiltin(ExecutorIndex e) {
  std::string file = ArgumentValue(e, 1);
  bool loop = FlagArgumentAt(e, 2);
  SetResultValue(e, TruthText(PlaySoundFile(SoundPath(file), loop)));
}

void StopSoundBuiltin(ExecutorIndex) { StopSoundFile(); }

void PlayMp3Builtin(ExecutorIndex e) {
  std::string file = ArgumentValue(e, 1);
  PlayMp3(SoundPath(file), WholeArgument(e, 2));
}

void PauseMp3Builtin(ExecutorIndex) { PauseMp3(); }

void ResumeMp3Builtin(ExecutorIndex) { ResumeMp3(); }

void Mp3StateBuiltin(ExecutorIndex e) { SetResultValue(e, WholeToText(Mp3PlayerState())); }

const BuiltinRow kSystemBuiltins[] = {
    {"信息框", MessageBoxBuiltin},
    {"输入框", InputBoxBuiltin},
    {"运行", RunBuiltin},
    {"鸣叫", BeepBuiltin},
    {"读配置项", ReadProfileItem},
    {"写配置项", WriteProfileItem},
    {"取配置节名", ProfileSectionNamesBuiltin},
    {"取硬盘特征字", DiskSignatureBuiltin},
    {"选择", Choose},
    {"取颜色值", ColourValue},
    {"播放音乐", PlaySoundBuiltin},
    {"停止播放", StopSoundBuiltin},
    {"播放MP3", PlayMp3Builtin},
    {"暂停播放MP3", PauseMp3Builtin},
    {"继续播放MP3", ResumeMp3Builtin},
    {"取MP3播放状态", Mp3StateBuiltin},
};

}  // namespace

void RegisterSystemBuiltins() { RegisterRows(kSystemBuiltins); }

}  // namespace tavrel
