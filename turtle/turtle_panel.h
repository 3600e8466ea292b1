// The turtle panel: the drawing surface of the main window. It holds one turtle that moves
// in a plane whose origin is the centre of the canvas, two canvas images (the picture the
// window shows below the sprite, and the drawing alone), the pen and colour properties,
// the shapes, text and pictures drawn around the turtle, and the animated sprite.
//
// The panel draws into its images only; a window that shows it registers a TurtleDisplay
// and paints with Paint(). The header is free of Qt includes so that the built-ins, which
// never include Qt headers, can drive the panel.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QImage;
class QPainter;
class QRect;

namespace tavrel {

// Colour values as scripts see them: 0x00BBGGRR, red in the low byte. Only the low three
// bytes take part in drawing; the properties keep the value as written.
using ColorValue = int32_t;

// A drawing pixel of exactly this colour counts as empty.
inline constexpr ColorValue kKeyColor = 0x3E2B22;

// The edge behaviour, as the DrawingMode property reads it.
enum class EdgeMode : int32_t { Fence = 0, Wrap = 1, Window = 2 };

enum class PenState : uint8_t { Down, Up, Lifted };

// The font record exchanged with the built-ins. The name is code page 936 text.
struct FontSpec {
  int32_t angle = 0;  // tenths of a degree
  bool bold = false;
  bool italic = false;
  bool strikeout = false;
  bool underline = false;
  int32_t size = 0;  // character height and width in pixels
  std::string name;
};

// What the panel needs from the window that shows it. The script runs on the window's own
// thread, so a window cannot repaint by itself while drawing goes on: the panel calls
// PaintNow, at most about 60 times a second, with the area changed since the previous call
// (paint it synchronously, e.g. QWidget::repaint). When changes are left unshown because of
// that limit, it calls ScheduleRepaint once, so that they show when the event loop runs next
// (e.g. QWidget::update).
class TurtleDisplay {
 public:
  virtual ~TurtleDisplay() = default;
  virtual void PaintNow(const QRect& area) = 0;
  virtual void ScheduleRepaint() = 0;
};

struct PanelState;

class TurtlePanel {
 public:
  // Creates the panel as the main window's design sets it up: pen black, background
  // 0xC06000, pen size 1, mode Wrap, the ladybug sprite animating every 1000 ms (once the
  // animation is switched on, see SetAnimationRunning).
  explicit TurtlePanel(int width = 800, int height = 600);
  ~TurtlePanel();
  TurtlePanel(const TurtlePanel&) = delete;
  TurtlePanel& operator=(const TurtlePanel&) = delete;

  // --- The window ------------------------------------------------------------------
  // The window that shows the panel, or nullptr. Not owned.
  void SetDisplay(TurtleDisplay* display);
  // A new client size: new images, the drawing erased, the turtle home. Sizes below 1
  // become 1.
  void Resize(int width, int height);
  int Width() const;
  int Height() const;
  // Paints the canvas and the sprite over `area` (panel coordinates; the painter's origin
  // is the panel's top-left corner).
  void Paint(QPainter& painter, const QRect& area) const;
  // The canvas with the sprite on it, as the window shows it.
  QImage RenderWithSprite() const;
  // Shows the changes not yet painted, at once (for the end of a run).
  void FlushDisplay();
  // The throttle between two PaintNow calls, in milliseconds (16 by default; 0 paints
  // after every drawing operation).
  void SetFrameInterval(int milliseconds);
  int FrameInterval() const;

  // The two images: what the window shows below the sprite, and the drawing alone
  // (kKeyColor where nothing is drawn). Both are RGB32, Width() x Height().
  const QImage& CompositeImage() const;
  const QImage& StrokeLayer() const;

  // --- Movement ----------------------------------------------------------------------
  void Forward(double distance);
  void Back(double distance);
  void TurnRight(double angle);
  void TurnLeft(double angle);
  void SetHeading(double angle);
  double GetHeading() const;
  void SetPosition(double x, double y);
  void Home();
  // The position cut toward zero at the sixth decimal.
  double GetX() const;
  double GetY() const;
  // The exact position.
  double X() const;
  double Y() const;
  // The heading from the turtle to the point, in [0, 360).
  double Towards(double x, double y) const;

  // --- Pen and canvas ----------------------------------------------------------------
  void PenDown();
  void PenUp();
  PenState Pen() const;
  void SetEraser(bool on);
  bool Eraser() const;
  void ClearScreen();

  // --- Properties (reads give the stored values) -------------------------------------
  ColorValue PenColor() const;
  void SetPenColor(ColorValue colour);
  ColorValue BackgroundColor() const;
  void SetBackgroundColor(ColorValue colour);
  int32_t PenSize() const;
  void SetPenSize(int32_t size);
  // 0 Fence, 1 Wrap (clears the canvas), 2 Window, anything else Fence; reads the mode in
  // force.
  int32_t DrawingMode() const;
  void SetDrawingMode(int32_t mode);
  // Picture bytes (any format LoadPicture reads); empty removes the picture.
  void SetBackgroundPicture(std::string bytes);
  // 0 stretch, 1 centre, 2 tile; ignored while there is no background picture.
  void SetPictureLayout(int32_t layout);

  // --- Shapes, fill, text and pictures -----------------------------------------------
  // Semi-axes across and along the heading.
  void DrawEllipse(double across, double along);
  void DrawCircle(double radius);
  void FillEllipse(double across, double along);
  void FillCircle(double radius);
  // Length along the heading, width across it.
  void FillRectangle(double length, double width);
  void DrawRectangle(double length, double width);
  void FloodFill();
  // Code page 936 text, written from the turtle along its heading.
  void WriteText(std::string_view text);
  void SetFont(const FontSpec& requested);
  FontSpec GetFont() const;
  // Draws a picture file (a code page 936 path text) or picture bytes with its top-left
  // corner at turtle point (x, y). A missing width or height is the picture's own. False
  // when the file cannot be read or the data cannot be decoded.
  bool LoadPictureFile(std::string_view pathText, int32_t x, int32_t y, std::optional<int32_t> width,
                       std::optional<int32_t> height, int32_t layout);
  bool LoadPictureData(std::string_view bytes, int32_t x, int32_t y, std::optional<int32_t> width,
                       std::optional<int32_t> height, int32_t layout);
  // The canvas colour at the turtle point, or -1 beyond the canvas.
  ColorValue GetPixelColor(double x, double y) const;

  // --- Sprite --------------------------------------------------------------------------
  void ShowTurtle();
  void HideTurtle();
  // 0 custom frames, 1 turtle, 2 butterfly, 3 tank, 4 red plane, 5 blue plane, 6 car,
  // 7 robot, 8 blue robot, 9 ladybug, 10 balloon; anything else 1.
  int32_t SpriteSet() const;
  void SetSpriteSet(int32_t set);
  // Custom frames for set 0: picture bytes holding square frames side by side (each frame
  // as wide as the picture is high).
  void SetCustomFrames(std::string bytes);
  int32_t FrameCount() const;
  int32_t AnimationInterval() const;
  void SetAnimationInterval(int32_t milliseconds);
  int32_t CurrentFrame() const;
  void SetCurrentFrame(int32_t frame);
  // The animation timer runs only while the panel's window exists: the window switches it
  // on when it is created and off when it is closed. Needs a Qt event loop to tick.
  void SetAnimationRunning(bool running);
  // One tick of the animation timer.
  void AdvanceFrame();

 private:
  std::unique_ptr<PanelState> state_;
};

// Reads the whole file that a picture is taken from (a code page 936 path text). False
// unless it is a regular file that can be read: a named pipe would wait for a writer for
// ever, and a device such as /dev/zero never ends.
bool ReadPictureFile(std::string_view pathText, std::string& bytes);

}  // namespace tavrel
