// The turtle built-ins: they drive the turtle panel and write to the console, and keep
// the console's pen, eraser, colour, size and mode controls in step with what they set.
#include "turtle_core/turtle_builtins.h"

#include <optional>

#include "builtins/arguments.h"
#include "builtins/disk_files.h"
#include "engine/classroom.h"
#include "engine/paths.h"
#include "turtle_core/bindings.h"
#include "turtle_core/bmp_writer.h"
#include "turtle_core/console_link.h"
#include "turtle_core/turtle_group.h"
#include "turtle_core/turtle_panel.h"

namespace tavrel {

namespace {

// Null when no bindings are installed or they are not TurtleBindings, so each accessor below then
// returns nullptr.
const TurtleBindings* InstalledTurtleBindings() { return dynamic_cast<const TurtleBindings*>(CurrentBindings()); }

// Runs the action on the panel when there is one.
template <typename Action>
void WithPanel(Action action) {
  // Without a panel the action never runs, so a query built-in leaves its result unset and a
  // drawing built-in does nothing.
  if (TurtlePanel* panel = CurrentTurtlePanel()) action(*panel);
}

template <typename Update>
void UpdateConsole(Update update) {
  // The console is looked up on its own, so a program with a panel but no console link still
  // draws.
  if (ConsoleLink* link = CurrentConsoleLink()) update(*link);
}

void Forward(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { p.Forward(NumberArgument(e, 1)); });
}

void Back(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { p.Back(NumberArgument(e, 1)); });
}

void TurnLeft(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { p.TurnLeft(NumberArgument(e, 1)); });
}

void TurnRight(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { p.TurnRight(NumberArgument(e, 1)); });
}

void PenDown(ExecutorIndex) {
  WithPanel([](TurtlePanel& p) { p.PenDown(); });
  // The console tick is set even when there is no panel, keeping the control in step with what the
  // script asked for.
  UpdateConsole([](ConsoleLink& c) { c.SetPenDownTick(true); });
}

void PenUp(ExecutorIndex) {
  WithPanel([](TurtlePanel& p) { p.PenUp(); });
  UpdateConsole([](ConsoleLink& c) { c.SetPenDownTick(false); });
}

void ClearScreen(ExecutorIndex) {
  WithPanel([](TurtlePanel& p) { p.ClearScreen(); });
}

void Home(ExecutorIndex) {
  WithPanel([](TurtlePanel& p) { p.Home(); });
}

void Eraser(ExecutorIndex e) {
  // Read outside the panel check so the eraser tick follows the argument with or without a panel.
  const bool on = FlagArgumentAt(e, 1);
  WithPanel([&](TurtlePanel& p) { p.SetEraser(on); });
  UpdateConsole([&](ConsoleLink& c) { c.SetEraserTick(on); });
}

void FloodFill(ExecutorIndex) {
  WithPanel([](TurtlePanel& p) { p.FloodFill(); });
}

void SetHeading(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) {
    std::string angle = ArgumentValue(e, 1);
    // An empty argument only reads: the heading is set just when text was given, and the result is
    // the heading the panel then reports.
    if (!angle.empty()) p.SetHeading(TextToNumber(angle));
    SetResultValue(e, NumberToText(p.GetHeading()));
  });
}

void SetPosition(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { p.SetPosition(NumberArgument(e, 1), NumberArgument(e, 2)); });
}

void GetX(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { SetResultValue(e, NumberToText(p.GetX())); });
}

void GetY(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { SetResultValue(e, NumberToText(p.GetY())); });
}

void Ellipse(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) {
    // Argument 3 chooses a filled shape over an outline; arguments 1 and 2 are its two sizes.
    if (FlagArgumentAt(e, 3))
      p.FillEllipse(NumberArgument(e, 1), NumberArgument(e, 2));
    else
      p.DrawEllipse(NumberArgument(e, 1), NumberArgument(e, 2));
  });
}

void Rectangle(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) {
    if (FlagArgumentAt(e, 3))
      p.FillRectangle(NumberArgument(e, 1), NumberArgument(e, 2));
    else
      p.DrawRectangle(NumberArgument(e, 1), NumberArgument(e, 2));
  });
}

void Circle(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) {
    if (FlagArgumentAt(e, 2))
      p.FillCircle(NumberArgument(e, 1));
    else
      p.DrawCircle(NumberArgument(e, 1));
  });
}

void ShowTurtle(ExecutorIndex) {
  WithPanel([](TurtlePanel& p) { p.ShowTurtle(); });
}

void HideTurtle(ExecutorIndex) {
  WithPanel([](TurtlePanel& p) { p.HideTurtle(); });
}

void Towards(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { SetResultValue(e, NumberToText(p.Towards(NumberArgument(e, 1), NumberArgument(e, 2)))); });
}

void WriteText(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { p.WriteText(ArgumentValue(e, 1)); });
}

void SetFont(ExecutorIndex e) {
  FontSpec requested;
  requested.name = ArgumentValue(e, 1);
  requested.size = WholeArgument(e, 2);
  requested.underline = FlagArgumentAt(e, 3);
  requested.strikeout = FlagArgumentAt(e, 4);
  requested.italic = FlagArgumentAt(e, 5);
  requested.bold = FlagArgumentAt(e, 6);
  WithPanel([&](TurtlePanel& p) { p.SetFont(requested); });
}

void GetFont(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) {
    const FontSpec font = p.GetFont();
    const int32_t which = WholeArgument(e, 1);
    // A selector of 1 or less gives the name, 2 to 6 the matching field, and anything above 6
    // leaves the result unset.
    if (which <= 1) SetResultValue(e, font.name);
    else if (which == 2) SetResultValue(e, WholeToText(font.size));
    else if (which == 3) SetResultValue(e, TruthText(font.underline));
    else if (which == 4) SetResultValue(e, TruthText(font.strikeout));
    else if (which == 5) SetResultValue(e, TruthText(font.italic));
    else if (which == 6) SetResultValue(e, TruthText(font.bold));
  });
}

void LoadPicture(ExecutorIndex e) {
  bool drawn = false;
  WithPanel([&](TurtlePanel& p) {
    const std::string width = ArgumentValue(e, 4), height = ArgumentValue(e, 5);
    std::optional<int32_t> w, h;
    // An empty width or height stays unset, and the panel then uses the picture's own size in that
    // direction.
    if (!width.empty()) w = TextToWhole(width);
    if (!height.empty()) h = TextToWhole(height);
    drawn = p.LoadPictureFile(ArgumentValue(e, 1), WholeArgument(e, 2), WholeArgument(e, 3), w, h, WholeArgument(e, 6));
  });
  // False when there is no panel, when the file cannot be read, or when it does not decode.
  SetResultValue(e, TruthText(drawn));
}

void GetPixelColor(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { SetResultValue(e, WholeToText(p.GetPixelColor(NumberArgument(e, 1), NumberArgument(e, 2)))); });
}

void PenColor(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) {
    const std::string colour = ArgumentValue(e, 1);
    // Same read-or-set pattern as the heading; the console colour picker then gets the colour the
    // panel holds, not the raw argument text.
    if (!colour.empty()) p.SetPenColor(TextToWhole(colour));
    SetResultValue(e, WholeToText(p.PenColor()));
    UpdateConsole([&](ConsoleLink& c) { c.SetPenColorPicker(p.PenColor()); });
  });
}

void BackgroundColor(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) {
    const std::string colour = ArgumentValue(e, 1);
    if (!colour.empty()) p.SetBackgroundColor(TextToWhole(colour));
    SetResultValue(e, WholeToText(p.BackgroundColor()));
    UpdateConsole([&](ConsoleLink& c) { c.SetBackgroundColorPicker(p.BackgroundColor()); });
  });
}

void PenSize(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) {
    const std::string size = ArgumentValue(e, 1);
    if (!size.empty()) p.SetPenSize(TextToWhole(size));
    // Formatted once so the result and the console size box show the same text.
    const std::string text = WholeToText(p.PenSize());
    SetResultValue(e, text);
    UpdateConsole([&](ConsoleLink& c) { c.SetPenSizeText(text); });
  });
}

void DrawingMode(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) {
    const std::string mode = ArgumentValue(e, 1);
    if (!mode.empty()) p.SetDrawingMode(TextToWhole(mode));
    SetResultValue(e, WholeToText(p.DrawingMode()));
    UpdateConsole([&](ConsoleLink& c) { c.SelectDrawingMode(p.DrawingMode()); });
  });
}

void BackgroundPicture(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) {
    std::string bytes;
    // A file that cannot be read becomes empty bytes, which clear the background picture;
    // SetPictureLayout then leaves the layout as it was.
    if (!ReadPictureFile(ArgumentValue(e, 1), bytes)) bytes.clear();
    p.SetBackgroundPicture(std::move(bytes));
    p.SetPictureLayout(WholeArgument(e, 2));
  });
}

void CanvasWidth(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { SetResultValue(e, WholeToText(p.Width())); });
}

void CanvasHeight(ExecutorIndex e) {
  WithPanel([&](TurtlePanel& p) { SetResultValue(e, WholeToText(p.Height())); });
}

void SavePicture(ExecutorIndex e) {
  bool written = false;
  const std::string name = ArgumentValue(e, 1);
  // A read-only file, a folder or a device is not replaced, and a link keeps pointing at
  // the file that gets the picture.
  TurtlePanel* panel = CurrentTurtlePanel();
  // A snapshot source, when installed, supplies the picture in preference to the panel; either one
  // is enough to save.
  SnapshotSource* snapshotSource = CurrentSnapshotSource();
  std::string target;
  // ReplaceableFile refuses the targets named above and fills target with the path actually
  // written, which is the one the classroom check and the write get.
  if (!name.empty() && (panel || snapshotSource) && ReplaceableFile(FileSystemPath(name), target)) {
    const std::string bytes = snapshotSource ? EncodeSnapshotBmp(*snapshotSource) : EncodeCanvasBmp(*panel);
    // The short-circuit order means an empty encoding is never checked or written, and the
    // classroom check sees the byte count before any write.
    written = !bytes.empty() && !ClassroomRefusesWrite(target, bytes.size()) && WriteFileReplacing(target, bytes);
  }
  // True only when the bytes reached the file.
  SetResultValue(e, TruthText(written));
}

// Expands both kinds of row the same way, into {name, handler}, so this table holds the canvas
// rows and the console row in registration order.
#define TAVREL_TURTLE_ROW(name, handler) {name, handler},
const BuiltinRow kTurtleBuiltins[] = {TAVREL_TURTLE_ROWS(TAVREL_TURTLE_ROW, TAVREL_TURTLE_ROW)};
#undef TAVREL_TURTLE_ROW

}  // namespace

// Registers every row of the table, canvas and console alike.
void RegisterTurtleBuiltins() { RegisterRows(kTurtleBuiltins); }

// Passes the turtle-group registration so it runs last, after the working directory is set.
void StartEngine(std::string_view workingDirectory) { StartEngineWith(workingDirectory, RegisterTurtleBuiltins); }

BuiltinHandler TurtleCanvasHandler(std::string_view name) {
  // Linear search comparing name byte for byte with each row's name; the first match wins.
  for (const BuiltinRow& row : kTurtleBuiltins)
    if (name == row.name) return row.handler;
  return nullptr;
}

// The three accessors share one lookup: each returns its part of the installed TurtleBindings, or
// nullptr when none are installed.
TurtlePanel* CurrentTurtlePanel() {
  const TurtleBindings* bindings = InstalledTurtleBindings();
  return bindings ? bindings->panel : nullptr;
}

SnapshotSource* CurrentSnapshotSource() {
  const TurtleBindings* bindings = InstalledTurtleBindings();
  return bindings ? bindings->snapshot : nullptr;
}

ConsoleLink* CurrentConsoleLink() {
  const TurtleBindings* bindings = InstalledTurtleBindings();
  return bindings ? bindings->console : nullptr;
}

}  // namespace tavrel
