#include "runner/canvas_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "turtle_core/turtle_group.h"

namespace tavrel {

namespace {

CanvasLoader* currentLoader = nullptr;

std::string CanvasModulePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return kCanvasModuleName;
  return (CanvasModuleFolder(self.parent_path()) / kCanvasModuleName).string();
}

// A row's name as a template argument, so that each row has a stand-in of its own.
template <size_t N>
struct RowName {
  constexpr RowName(const char (&name)[N]) { std::copy_n(name, N, text); }
  char text[N];
};

// The first call loads the canvas and looks up the row's handler, which every call then
// calls.
template <RowName Name>
void LoadCanvasThenCall(ExecutorIndex e) {
  static const BuiltinHandler handler = [] {
    RunnerCanvas* canvas = currentLoader ? currentLoader->Canvas() : nullptr;
    if (!canvas && currentLoader && currentLoader->OutOfMemory()) throw std::bad_alloc();
    return canvas ? canvas->Handler(Name.text) : nullptr;
  }();
  if (handler) handler(e);
}

#define TAVREL_CANVAS_STAND_IN(name, handler) {name, LoadCanvasThenCall<name>},
#define TAVREL_CONSOLE_ROW(name, handler) {name, handler},
const BuiltinRow kTurtleStandIns[] = {TAVREL_TURTLE_ROWS(TAVREL_CANVAS_STAND_IN, TAVREL_CONSOLE_ROW)};
#undef TAVREL_CANVAS_STAND_IN
#undef TAVREL_CONSOLE_ROW

}  // namespace

CanvasLoader::CanvasLoader(int& argc, char** argv, int width, int height, TurtleBindings& bindings)
    : argc_(argc), argv_(argv), width_(width), height_(height), bindings_(bindings) {
  currentLoader = this;
}

CanvasLoader::~CanvasLoader() {
  if (currentLoader == this) currentLoader = nullptr;
}

RunnerCanvas* CanvasLoader::Canvas() {
  if (tried_) return canvas_;
  tried_ = true;
  const std::string path = CanvasModulePath();
  // The module stays loaded for the rest of the program.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto open = module ? reinterpret_cast<OpenRunnerCanvas>(dlsym(module, kOpenRunnerCanvasSymbol)) : nullptr;
  if (!open) {
    std::fprintf(stderr, "tavrel-run: cannot load the canvas: %s\n", dlerror());
    return nullptr;
  }
  try {
    canvas_ = open(&argc_, argv_, width_, height_);
  } catch (const std::bad_alloc&) {
    outOfMemory_ = true;
    return nullptr;
  }
  bindings_.panel = &canvas_->Panel();
  return canvas_;
}

void RegisterTurtleStandIns() { RegisterRows(kTurtleStandIns); }

}  // namespace tavrel

#if defined(__SANITIZE_ADDRESS__)
// The module's application is never destroyed, so the fonts that fontconfig found for it
// stay until the process ends; LeakSanitizer cannot see them through fontconfig's mapped
// cache files and would report them as leaks, failing every sanitized run that writes text.
// Standard error stays the script's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
