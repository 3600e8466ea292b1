// The bindings of a program that runs the turtle group: everything the built-ins below
// it reach, and the panel the turtle draws on, the source of 保存图形's snapshot and the
// console window's controls. Each part may be missing: the turtle built-ins then do
// nothing and answer as for an empty result, 保存图形 saves the panel's canvas, and the
// console updates are dropped, as in the headless runner.
#pragma once

#include "builtins/bindings.h"
#include "turtle_core/pixels.h"

namespace tavrel {

class ConsoleLink;
class TurtlePanel;

// What 保存图形 saves. The workbench grabs the main window with its frame; without a
// source (the runner) the panel's canvas with the sprite is saved.
class SnapshotSource {
 public:
  virtual ~SnapshotSource() = default;
  // An empty image means that no snapshot could be taken.
  virtual PixelImage TakeSnapshot() = 0;
};

// None of the parts is owned.
struct TurtleBindings : BuiltinBindings {
  TurtlePanel* panel = nullptr;
  SnapshotSource* snapshot = nullptr;
  ConsoleLink* console = nullptr;
};

// The parts of the current bindings, or nullptr when they are missing or the bindings
// are of a layer below the turtle's.
TurtlePanel* CurrentTurtlePanel();
SnapshotSource* CurrentSnapshotSource();
ConsoleLink* CurrentConsoleLink();

}  // namespace tavrel
