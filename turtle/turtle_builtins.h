// The turtle group of built-ins, registered last of all groups, and the objects of the
// program that they work on: the turtle panel of the main window and the source of the
// snapshot that 保存图形 saves.
#pragma once

class QImage;

namespace tavrel {

class TurtlePanel;

void RegisterTurtleBuiltins();

// The panel that the built-ins drive, or nullptr (the built-ins then do nothing and
// answer as for an empty result). Not owned.
TurtlePanel* CurrentTurtlePanel();
void SetTurtlePanel(TurtlePanel* panel);

// What 保存图形 saves. The workbench grabs the main window with its frame; without a
// source (the runner) the panel's canvas with the sprite is saved.
class SnapshotSource {
 public:
  virtual ~SnapshotSource() = default;
  // A null image means that no snapshot could be taken.
  virtual QImage TakeSnapshot() = 0;
};

SnapshotSource* CurrentSnapshotSource();
void SetSnapshotSource(SnapshotSource* source);

}  // namespace tavrel
