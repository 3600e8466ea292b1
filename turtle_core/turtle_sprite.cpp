// The turtle's sprite: the ten built-in frame strips, the custom frames, the animation
// timer and the frame turned to the heading. The sprite is drawn only when the window is
// painted; it never enters the canvas images.
#include <algorithm>
#include <cmath>

#include "turtle_core/panel_state.h"

namespace tavrel {

namespace {

// One built-in strip: the name the sprite service fetches it by, the size of one frame and how
// many frames it holds. Entry 0 is empty because set 0 means the custom frames.
struct SpriteStrip {
  const char* name;
  int frameWidth, frameHeight, frames;
};

// Indexed by the sprite set (1 to 10).
const SpriteStrip kStrips[] = {
    {nullptr, 0, 0, 0},
    {"TURTLE", 20, 25, 4},
    {"BUTT", 32, 29, 10},
    {"TANK", 32, 36, 3},
    {"R_AER", 29, 37, 6},
    {"B_AER", 29, 37, 6},
    {"CAR", 28, 40, 2},
    {"ROBOT", 25, 18, 3},
    {"B_ROBOT", 38, 36, 2},
    {"LADYBUG", 25, 30, 3},
    {"BALLOON", 39, 56, 2},
};

// Cuts the strip left to right into frames and appends them to s.frames, so callers clear it
// first. It stops after `count` frames or when the next frame would pass the strip's right edge.
// With a strip 70 wide and frames 20 wide, count 4 gives 3 frames, since 80 > 70. A frame taller
// than the strip is cut to the strip's height.
void SplitStrip(PanelState& s, const PixelImage& strip, int frameWidth, int frameHeight, int count) {
  if (strip.Empty() || frameWidth <= 0 || frameHeight <= 0) return;
  for (int i = 0; i < count && (i + 1) * frameWidth <= strip.Width(); ++i)
    s.frames.push_back(strip.Copy({i * frameWidth, 0, frameWidth, std::min(frameHeight, strip.Height())}));
}

}  // namespace

// Finds the turned box by turning the four corners about the origin and truncating each toward
// zero. dw and dh are the spans of the results. At 180° a 20 x 25 frame's corners land at x -20
// and y -25, so it stays 20 x 25.
Rotation::Rotation(double sourceWidth, double sourceHeight, double degrees) {
  // A heading that is not a number turns nothing.
  const double a = std::isfinite(degrees) ? degrees * kRadiansPerDegree : 0;
  c = std::cos(a);
  s = std::sin(a);
  sw = static_cast<int64_t>(sourceWidth);
  sh = static_cast<int64_t>(sourceHeight);
  const double corners[4][2] = {{0, 0}, {sourceWidth, 0}, {0, sourceHeight}, {sourceWidth, sourceHeight}};
  // The extremes start at 0 because the corner (0, 0) always turns to (0, 0).
  int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto& corner : corners) {
    int64_t px = static_cast<int64_t>(std::trunc(corner[0] * c + corner[1] * s));
    int64_t py = static_cast<int64_t>(std::trunc(-corner[0] * s + corner[1] * c));
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
  }
  dw = maxX - minX;
  dh = maxY - minY;
}

// Samples at pixel centres about the centres of both boxes, so that a shape turned by a
// right angle keeps all its rows and columns (a 40 x 10 rectangle turned a quarter is
// 40 x 10 pixels); sampling from the pixels' corners would drop one row or column there.
void Rotation::SourceOf(int64_t i, int64_t j, int64_t& column, int64_t& row) const {
  // The destination pixel's centre relative to the middle of the dw x dh box, with v measured
  // upward. The inverse turn on the next two lines carries it to the source's middle.
  const double u = static_cast<double>(i) + 0.5 - static_cast<double>(dw) / 2;
  const double v = static_cast<double>(dh) / 2 - (static_cast<double>(j) + 0.5);
  const double x = static_cast<double>(sw) / 2 + u * c - v * s;
  const double y = static_cast<double>(sh) / 2 - (u * s + v * c);
  // Floor, not truncation, so a point just left of or above the source (say -0.3) gives -1. It
  // then falls outside instead of into column 0.
  column = static_cast<int64_t>(std::floor(x));
  row = static_cast<int64_t>(std::floor(y));
}

// Every destination pixel asks SourceOf where it comes from. Pixels that map outside the source
// take `outside`. The result is empty when the turned box has no area or cannot be allocated.
PixelImage RotateImage(const PixelImage& source, double degrees, Pixel outside) {
  Rotation rotation(source.Width(), source.Height(), degrees);
  PixelImage out;
  if (rotation.dw <= 0 || rotation.dh <= 0 || !out.Allocate(static_cast<int>(rotation.dw), static_cast<int>(rotation.dh)))
    return out;
  for (int j = 0; j < out.Height(); ++j) {
    Pixel* line = out.Row(j);
    for (int i = 0; i < out.Width(); ++i) {
      int64_t column, row;
      rotation.SourceOf(i, j, column, row);
      line[i] = (column >= 0 && column < source.Width() && row >= 0 && row < source.Height())
                    ? source.At(static_cast<int>(column), static_cast<int>(row))
                    : outside;
    }
  }
  return out;
}

// Set 0 decodes customFrames as one picture and cuts it into square frames as wide as it is tall.
// A 100 x 30 picture gives 100 / 30 = 3 frames of 30 x 30. The other sets need the sprite service.
// Without it, frames stays empty and no sprite is drawn. Indexing kStrips relies on SetSpriteSet
// keeping spriteSet within 0 to 10.
void LoadSpriteFrames(PanelState& s) {
  s.frames.clear();
  if (s.spriteSet == 0) {
    const PixelImage strip = DecodePicture(s, s.customFrames);
    if (!strip.Empty()) SplitStrip(s, strip, strip.Height(), strip.Height(), strip.Width() / strip.Height());
    return;
  }
  if (!s.services.sprites) return;
  const SpriteStrip& strip = kStrips[s.spriteSet];
  SplitStrip(s, s.services.sprites->Strip(strip.name), strip.frameWidth, strip.frameHeight, strip.frames);
}

namespace {

// Where the turned frame lands: centred on the turtle.
void SpriteTopLeft(const PanelState& s, int64_t dw, int64_t dh, int& left, int& top) {
  // The halves of dw and dh are whole-number halves. The turtle's y is subtracted from originY, so
  // a larger y places the sprite higher. Clamping to ±1,000,000 keeps the int casts in range.
  left = static_cast<int>(std::clamp<int64_t>(TruncateSaturated(s.x - static_cast<double>(dw / 2) + s.originX), -1000000, 1000000));
  top = static_cast<int>(std::clamp<int64_t>(TruncateSaturated(s.originY - (static_cast<double>(dh / 2) + s.y)), -1000000, 1000000));
}

}  // namespace

// The rectangle the turned frame covers, taken from the same Rotation as TurnedSprite, without
// turning any pixels. It is empty when the turtle is hidden or the frame index is out of range.
PixelRect SpriteArea(const PanelState& s) {
  if (!s.visible || s.frame < 0 || s.frame >= static_cast<int32_t>(s.frames.size())) return PixelRect();
  const PixelImage& frame = s.frames[s.frame];
  Rotation rotation(frame.Width(), frame.Height(), s.heading);
  PixelRect area{0, 0, static_cast<int>(rotation.dw), static_cast<int>(rotation.dh)};
  SpriteTopLeft(s, rotation.dw, rotation.dh, area.x, area.y);
  return area;
}

// left and top are set only when a non-empty image comes back. The corners outside the frame are
// filled white, so they also become transparent below.
PixelImage TurnedSprite(const PanelState& s, int& left, int& top) {
  if (!s.visible || s.frame < 0 || s.frame >= static_cast<int32_t>(s.frames.size())) return PixelImage();
  PixelImage turned = RotateImage(s.frames[s.frame], s.heading, kWhitePixel);
  if (turned.Empty()) return turned;
  SpriteTopLeft(s, turned.Width(), turned.Height(), left, top);
  // White is transparent.
  Pixel* pixel = turned.Data();
  // A pixel whose low 24 bits are all set becomes 0, fully transparent. Every other pixel is
  // forced opaque, whatever alpha it had.
  for (size_t i = 0; i < turned.PixelCount(); ++i)
    pixel[i] = (pixel[i] & 0xFFFFFFu) == 0xFFFFFFu ? 0 : (pixel[i] | kOpaque);
  return turned;
}

// The timer runs only while animation is running with a non-zero interval. Otherwise it is
// stopped. Without a clock, nothing is done.
void UpdateAnimationTimer(PanelState& s) {
  if (!s.clock) return;
  if (s.animationRunning && s.animationInterval != 0)
    s.clock->Start(s.animationInterval);
  else
    s.clock->Stop();
}

// --- Operations --------------------------------------------------------------------------

void TurtlePanel::ShowTurtle() {
  PanelState& s = *state_;
  if (s.visible) return;
  s.visible = true;
  RequestRepaint(s);
}

void TurtlePanel::HideTurtle() {
  PanelState& s = *state_;
  if (!s.visible) return;
  // The place where the sprite stood is shown again once it is gone from it.
  MarkDirty(s, SpriteArea(s));
  s.visible = false;
  ShowChanges(s);
}

int32_t TurtlePanel::SpriteSet() const { return state_->spriteSet; }

void TurtlePanel::SetSpriteSet(int32_t set) {
  PanelState& s = *state_;
  RequestRepaint(s);
  // Any set outside 0 to 10, such as 11 or -1, falls back to 1. The frame goes back to 0 before
  // loading, so it stays a valid index when the new set has fewer frames.
  s.spriteSet = (set >= 0 && set <= 10) ? set : 1;
  s.frame = 0;
  LoadSpriteFrames(s);
  RequestRepaint(s);
}

void TurtlePanel::SetCustomFrames(std::string bytes) {
  PanelState& s = *state_;
  // Custom frames are only taken while set 0 is chosen. Otherwise the bytes are dropped.
  if (s.spriteSet != 0) return;
  RequestRepaint(s);
  s.customFrames = std::move(bytes);
  s.frame = 0;
  LoadSpriteFrames(s);
  RequestRepaint(s);
}

int32_t TurtlePanel::FrameCount() const { return static_cast<int32_t>(state_->frames.size()); }

int32_t TurtlePanel::AnimationInterval() const { return state_->animationInterval; }

void TurtlePanel::SetAnimationInterval(int32_t milliseconds) {
  PanelState& s = *state_;
  // A negative interval, or one longer than a day in milliseconds, becomes 0. This stops the
  // animation and returns the sprite to frame 0.
  if (milliseconds < 0 || milliseconds > 86400000) milliseconds = 0;
  s.animationInterval = milliseconds;
  if (milliseconds == 0) {
    RequestRepaint(s);
    s.frame = 0;
    RequestRepaint(s);
  }
  UpdateAnimationTimer(s);
}

// While animating, the reported frame is 0, whichever frame is shown.
int32_t TurtlePanel::CurrentFrame() const { return state_->animationInterval != 0 ? 0 : state_->frame; }

void TurtlePanel::SetCurrentFrame(int32_t frame) {
  PanelState& s = *state_;
  if (s.animationInterval != 0) return;
  RequestRepaint(s);
  // Anything outside 1 to count - 1 becomes 0. With 4 frames, 3 is kept and 4 becomes 0.
  s.frame = (frame > 0 && frame <= static_cast<int32_t>(s.frames.size()) - 1) ? frame : 0;
  RequestRepaint(s);
}

void TurtlePanel::SetAnimationClock(AnimationClock* clock) {
  // The old clock is stopped before it is replaced, so it does not keep ticking.
  if (state_->clock) state_->clock->Stop();
  state_->clock = clock;
  UpdateAnimationTimer(*state_);
}

void TurtlePanel::SetAnimationRunning(bool running) {
  state_->animationRunning = running;
  UpdateAnimationTimer(*state_);
}

void TurtlePanel::AdvanceFrame() {
  PanelState& s = *state_;
  if (s.frames.empty()) return;
  // The frame wraps: with 4 frames, frame 3 becomes 0. A hidden turtle keeps its frame, but a
  // repaint is still requested.
  if (s.visible) s.frame = (s.frame + 1) % static_cast<int32_t>(s.frames.size());
  RequestRepaint(s);
}

}  // namespace tavrel
