// The inside of the turtle panel, shared by the files that implement its operations
// (turtle_panel.cpp: geometry, movement, pen, properties and painting; turtle_shapes.cpp;
// turtle_text.cpp; turtle_pictures.cpp; turtle_sprite.cpp).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "turtle_core/turtle_panel.h"

namespace tavrel {

struct PanelState {
  // Geometry: the canvas is width x height pixels, the turtle plane's origin at pixel
  // (originX, originY); the turtle's edges lie at halfWidth and halfHeight from it.
  int width = 1, height = 1;
  int originX = 0, originY = 0;
  int halfWidth = 0, halfHeight = 0;

  // The turtle.
  double x = 0, y = 0, heading = 0;
  PenState pen = PenState::Down;
  bool visible = true;
  double virtualX = 0, virtualY = 0;
  bool outside = false;
  int depth = 0;
  EdgeMode mode = EdgeMode::Fence;

  // The images: what the window shows below the sprite, and the drawing alone.
  PixelImage composite;
  PixelImage layer;

  // Stored property values, as written.
  ColorValue penColorProperty = 0;
  ColorValue backgroundProperty = 0xC06000;
  int32_t penSizeProperty = 1;
  // Colours in force (0x00BBGGRR, low three bytes only).
  ColorValue penColor = 0;
  ColorValue fillColor = 0;
  ColorValue backgroundColor = 0xFFFFFF;
  ColorValue eraserColor = 0xFFFFFF;
  int32_t penWidth = 1;
  bool eraser = false;

  std::string pictureData;
  PixelImage picture;  // decoded pictureData; empty when it does not decode
  int32_t pictureLayout = 0;

  TextFont font;

  // Sprite.
  int32_t spriteSet = 9;
  std::string customFrames;
  std::vector<PixelImage> frames;
  int32_t animationInterval = 1000;
  int32_t frame = 0;
  bool animationRunning = false;
  AnimationClock* clock = nullptr;

  PanelServices services;

  // The window and what it has not shown yet.
  TurtleDisplay* display = nullptr;
  PixelRect dirty;
  std::chrono::steady_clock::time_point lastPaint{};
  std::chrono::milliseconds frameInterval{16};
  mutable bool repaintScheduled = false;
};

// Colour conversions between script values (0x00BBGGRR) and image pixels (0xFFRRGGBB).
inline Pixel PixelOf(ColorValue colour) {
  uint32_t c = static_cast<uint32_t>(colour);
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline ColorValue ColorOfPixel(Pixel pixel) {
  return static_cast<ColorValue>(((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu));
}
inline constexpr Pixel kKeyPixel = 0xFF222B3E;

// The pixel offset of a turtle coordinate: rounds half away from zero and saturates to
// 32 bits; a NaN gives the lowest value, which lies off every canvas.
int64_t RoundToPixel(double value);
// Truncation toward zero with the same saturation (NaN: the lowest value).
int64_t TruncateSaturated(double value);

// The angle brought into [0, 360), as headings are kept.
double Wrap360(double angle);

// Where a picture turned by an angle lands and which source pixel each of its pixels
// shows (nearest-pixel, clockwise): the rotation shared by the filled shapes and the
// sprite. Sizes are 64-bit so that very large shapes can be placed without building them.
struct Rotation {
  Rotation(double sourceWidth, double sourceHeight, double degrees);
  double c = 1, s = 0;
  int64_t sw = 0, sh = 0;  // source size
  int64_t dw = 0, dh = 0;  // turned size
  // The source column and row shown at turned pixel (i, j); may lie outside the source.
  void SourceOf(int64_t i, int64_t j, int64_t& column, int64_t& row) const;
};

// The source turned by the angle, pixels outside the source in the outside colour.
PixelImage RotateImage(const PixelImage& source, double degrees, Pixel outside);

}  // namespace tavrel

namespace tavrel {

inline constexpr double kRadiansPerDegree = 0.017453292519943295;

// --- Internals shared between the panel's files ---------------------------------------

// The window: marks an area as changed, and shows the changes (throttled).
void MarkDirty(PanelState& s, const PixelRect& area);
void MarkAllDirty(PanelState& s);
void ShowChanges(PanelState& s);
// The sprite's area is to be painted again (before and after a move or a turn).
void RequestRepaint(PanelState& s);

// The pixel of a turtle point (64-bit: points far off the canvas stay exact enough).
inline int64_t PixelColumn(const PanelState& s, double x) { return s.originX + RoundToPixel(x); }
inline int64_t PixelRow(const PanelState& s, double y) { return s.originY - RoundToPixel(y); }

// A line of the current pen (nothing unless the pen is down).
void Stroke(PanelState& s, double ax, double ay, double bx, double by);
// A line in a colour and width, into both images; pixel coordinates, end pixel excluded.
void DrawLinePixels(PanelState& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Pixel colour, int width);
// SetPosition without the repaint requests (the ellipse routine uses it).
void SetPositionQuietly(PanelState& s, double px, double py);

// Fills the composite image with the background (and picture, when withPicture), lays
// the drawing over it and takes the background colour for the eraser.
void RebuildBackground(PanelState& s, bool withPicture);

// The picture the bytes hold, decoded by the program's decoder; empty without one.
PixelImage DecodePicture(PanelState& s, std::string_view bytes);

// Draws a picture into the rectangle with a layout (0 stretch, 1 centre, 2 tile), clipped
// to the canvas, into the composite image and, when intoLayer, into the drawing too.
void DrawPictureLayout(PanelState& s, const PixelImage& picture, int64_t left, int64_t top, int64_t width,
                       int64_t height, int32_t layout, bool intoLayer);

// The sprite: frames of the current set, and where the turned frame lands.
void LoadSpriteFrames(PanelState& s);
PixelRect SpriteArea(const PanelState& s);
// The turned frame with white pixels transparent (alpha 0), and its top-left corner; an
// empty image when no sprite shows.
PixelImage TurnedSprite(const PanelState& s, int& left, int& top);
void UpdateAnimationTimer(PanelState& s);

}  // namespace tavrel
