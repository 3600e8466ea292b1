// libFuzzer harness: runs every input as a script text (code page 936) through the engine
// and the built-in groups, the way tavrel-run runs a file, and lets the sanitizers judge.
//
// A script may do anything its built-ins allow, so the harness fences it in: file built-ins
// act only on relative paths inside a scratch folder, programs are never started, the
// clock is a fake, sounds and waits do nothing, and a run stops after a second, as the stop
// window would stop it. What is left to find is what hostile input really does to the
// engine: faults, and lines that run far longer than their work warrants (reported as
// timeouts).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>

#include "builtins/bindings.h"
#include "builtins/groups.h"
#include "engine/context.h"
#include "engine/gbk_text.h"
#include "engine/host.h"
#include "engine/registry.h"
#include "engine/run.h"

namespace {

using namespace tavrel;

class QuietHost final : public Host {
 public:
  void AppendConsoleText(std::string_view) override {}
  int MessageBox(std::string_view, int style, std::string_view) override { return DefaultMessageBoxButton(style); }
  bool InputBox(std::string_view, std::string_view, std::string_view initial, int, std::string& entered) override {
    entered = std::string(initial) + "1";
    return true;
  }
  void Delay(int) override {}
};

class FixedClock final : public SystemClock {
 public:
  DateTime LocalNow() override { return now_; }
  bool SetLocalNow(const DateTime& date) override {
    now_ = date;
    return true;
  }

 private:
  DateTime now_{2024, 5, 1, 12, 0, 0};
};

// Stops each run after its time, as the stop window would; a single line that runs on is
// left for libFuzzer's timeout to report.
class RunDeadline {
 public:
  RunDeadline() : thread_([this] { Watch(); }) {}

  void Arm(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    deadline_ = std::chrono::steady_clock::now() + limit;
    armed_ = true;
    changed_.notify_one();
  }
  void Disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
  }

 private:
  [[noreturn]] void Watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!armed_) {
        changed_.wait(lock);
      } else if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
                 std::chrono::steady_clock::now() >= deadline_) {
        SetStopFlag();
        armed_ = false;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::steady_clock::time_point deadline_;
  bool armed_ = false;
  std::thread thread_;
};

// A path argument stays inside the scratch folder when it is relative and never climbs.
bool StaysInside(std::string_view text) {
  std::string path(text);
  for (size_t i = 0; i < path.size(); i += CharLength(path, i))
    if (path[i] == '\\') path[i] = '/';
  return path.empty() || (path.front() != '/' && path.find("..") == std::string::npos &&
                          path.find(':') == std::string::npos && path.front() != '~');
}

// The built-ins that reach the file system; every argument of theirs must stay inside.
constexpr const char* kConfinedBuiltins[] = {
    "改变目录",   "创建目录",   "删除目录",     "复制文件",     "移动文件",     "删除文件",
    "文件更名",   "文件是否存在", "寻找文件",     "取文件时间",   "取文件尺寸",   "取文件属性",
    "置文件属性", "取临时文件名", "读文本文件",   "写文本文件",   "读二进制文件", "写二进制文件",
    "读配置项",   "写配置项",   "取配置节名",   "调用",
};
constexpr size_t kConfinedCount = std::size(kConfinedBuiltins);
BuiltinHandler g_confinedOriginals[kConfinedCount];

template <size_t I>
void Confined(ExecutorIndex e) {
  for (int32_t n = 1; n <= ArgumentCount(e); ++n) {
    if (!StaysInside(ArgumentValue(e, n))) {
      SetResultValue(e, "0");
      return;
    }
  }
  g_confinedOriginals[I](e);
}

template <size_t... I>
void ConfineFileBuiltins(std::index_sequence<I...>) {
  ((g_confinedOriginals[I] = FindRegistryEntry(NormaliseBuiltinName(kConfinedBuiltins[I]))->handler,
    RegisterBuiltin(kConfinedBuiltins[I], Confined<I>)),
   ...);
}

void Refused(ExecutorIndex e) { SetResultValue(e, "0"); }
void Nothing(ExecutorIndex) {}

std::string g_scratch;
RunDeadline* g_deadline = nullptr;

void EmptyScratchFolder() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(g_scratch, ec)) std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  g_scratch = pattern;
  static QuietHost host;
  static FixedClock clock;
  static BuiltinBindings bindings;
  bindings.host = &host;
  bindings.clock = &clock;
  static BindingsScope scope(bindings);
  PutEngineToRest();
  RegisterCoreBuiltins();
  RegisterBuiltin("控台输出", Nothing);
  ConfineFileBuiltins(std::make_index_sequence<kConfinedCount>());
  // Programs are never started, the disk's label is never changed, and sounds, whose
  // decoders are libraries of their own, are left out.
  for (const char* name : {"运行", "置磁盘卷标", "播放音乐", "播放MP3"}) RegisterBuiltin(name, Refused);
  if (!SetWorkingDirectory(g_scratch)) std::abort();
  g_deadline = new RunDeadline;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (chdir(g_scratch.c_str()) != 0) std::abort();
  RunRequest request;
  request.text = text;
  g_deadline->Arm(std::chrono::milliseconds(1000));
  RunScript(request);
  g_deadline->Disarm();
  EmptyScratchFolder();
  return 0;
}
