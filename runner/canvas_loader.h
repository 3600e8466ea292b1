// tavrel-run's side of its canvas module (runner/canvas_module.h): the turtle group is
// registered with stand-ins for the rows that need the canvas, and the first stand-in that
// a script calls loads the module, makes the canvas and puts its panel into the bindings.
#pragma once

#include "runner/canvas_module.h"
#include "turtle_core/bindings.h"

namespace tavrel {

// One for the program, made before the script runs.
class CanvasLoader {
 public:
  // Qt takes its options from the program's arguments once the module makes its
  // application: argc and argv must live as long as the program.
  CanvasLoader(int& argc, char** argv, int width, int height, TurtleBindings& bindings);
  ~CanvasLoader();
  CanvasLoader(const CanvasLoader&) = delete;
  CanvasLoader& operator=(const CanvasLoader&) = delete;

  // The canvas, made on the first call; nullptr when the module cannot be loaded, which
  // the first call says on standard error. The turtle built-ins then do nothing and
  // answer as without a panel.
  RunnerCanvas* Canvas();
  // True when the canvas could not be made because it does not fit in memory: the turtle
  // built-ins then fail their line with "内存不足" rather than draw nothing.
  bool OutOfMemory() const { return outOfMemory_; }
  // The canvas when it has been made, without making it.
  RunnerCanvas* Loaded() const { return canvas_; }

 private:
  int& argc_;
  char** argv_;
  int width_, height_;
  TurtleBindings& bindings_;
  bool tried_ = false;
  bool outOfMemory_ = false;
  RunnerCanvas* canvas_ = nullptr;
};

// Registers the turtle group with the stand-ins, for StartEngineWith. The stand-ins work
// through the CanvasLoader that exists while they are called.
void RegisterTurtleStandIns();

}  // namespace tavrel
