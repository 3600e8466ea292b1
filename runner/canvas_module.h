// tavrel-run's canvas: the turtle panel, the built-ins that draw on it and the Qt
// application that they need. They live in a module of their own, which tavrel-run loads
// when a script first needs the canvas (runner/canvas_loader.h): a script that draws
// nothing then starts and ends without Qt and the forty-odd libraries that come with it.
// The module takes the engine and the built-ins from tavrel-run, which exports them, so
// both work on the one engine.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/registry.h"

namespace tavrel {

class TurtlePanel;

class RunnerCanvas {
 public:
  virtual ~RunnerCanvas() = default;
  virtual TurtlePanel& Panel() = 0;
  // The handler of the turtle group's row with this name, or nullptr.
  virtual BuiltinHandler Handler(std::string_view name) const = 0;
  // Writes what the window would show below the sprite to the file, as "png" or "bmp";
  // false when it cannot be written.
  virtual bool Save(const std::string& path, std::string_view format) const = 0;
  // Lets the canvas's pending events through: a repaint the panel put off happens now.
  virtual void LetEventsThrough() = 0;
  // Keeps the run as an animated GIF in the file from now on; false when the file cannot
  // be created. FinishAnimation ends it with the canvas as it is then; false when any
  // write failed.
  virtual bool StartAnimation(const std::string& path) = 0;
  virtual bool FinishAnimation() = 0;
};

// The module's file name.
inline constexpr char kCanvasModuleName[] = "tavrel-run-canvas.so";

// The folder that holds the module of the tavrel-run in this folder: the same folder in the
// build's run directory, the folder for program modules (TAVREL_CANVAS_MODULE_DIR) beside
// bin/ in an installation. The grader lets a fenced runner see it.
inline std::filesystem::path CanvasModuleFolder(const std::filesystem::path& runnerFolder) {
  std::error_code error;
  if (std::filesystem::exists(runnerFolder / kCanvasModuleName, error)) return runnerFolder;
  return runnerFolder.parent_path() / TAVREL_CANVAS_MODULE_DIR;
}

// The module's one entry point, a function of this type under this name: it makes the Qt
// application from the program's own arguments (Qt takes its options from them) and a
// canvas of the given size. Both live until the process ends. Throws std::bad_alloc when
// the canvas does not fit in memory.
using OpenRunnerCanvas = RunnerCanvas* (*)(int* argc, char** argv, int width, int height);
inline constexpr char kOpenRunnerCanvasSymbol[] = "tavrel_open_runner_canvas";

}  // namespace tavrel
