// The turtle's sprite: the ten built-in frame strips, the custom frames, the animation
// timer and the frame turned to the heading. The sprite is drawn only when the window is
// painted; it never enters the canvas images.
#include <QFile>
#include <algorithm>
#include <cmath>

#include "turtle/panel_state.h"
#include "turtle/picture_decoder.h"

namespace tavrel {

namespace {

// One built-in strip: its resource path, the size of one frame and how many frames lie side by
// side.
struct SpriteStrip {
  const char* resource;
  int frameWidth, frameHeight, frames;
};

// Indexed by the sprite set (1 to 10).
const SpriteStrip kStrips[] = {
    {nullptr, 0, 0, 0},
    {":/sprites/TURTLE.bmp", 20, 25, 4},
    {":/sprites/BUTT.bmp", 32, 29, 10},
    {":/sprites/TANK.bmp", 32, 36, 3},
    {":/sprites/R_AER.bmp", 29, 37, 6},
    {":/sprites/B_AER.bmp", 29, 37, 6},
    {":/sprites/CAR.bmp", 28, 40, 2},
    {":/sprites/ROBOT.bmp", 25, 18, 3},
    {":/sprites/B_ROBOT.bmp", 38, 36, 2},
    {":/sprites/LADYBUG.bmp", 25, 30, 3},
    {":/sprites/BALLOON.bmp", 39, 56, 2},
};

void SplitStrip(PanelState& s, const QImage& strip, int frameWidth, int frameHeight, int count) {
  if (strip.isNull() || frameWidth <= 0 || frameHeight <= 0) return;
  QImage rgb = strip.convertToFormat(QImage::Format_RGB32);
  // Frames are cut left to right, stopping early when the strip is too narrow; a short strip cuts
  // the frame height to its own. Example: the TURTLE strip needs a width of at least 80 for its
  // four 20-pixel frames.
  for (int i = 0; i < count && (i + 1) * frameWidth <= rgb.width(); ++i)
    s.frames.push_back(rgb.copy(i * frameWidth, 0, frameWidth, std::min(frameHeight, rgb.height())));
}

}  // namespace

Rotation::Rotation(double sourceWidth, double sourceHeight, double degrees) {
  // A heading that is not a number turns nothing.
  const double a = std::isfinite(degrees) ? degrees * kRadiansPerDegree : 0;
  c = std::cos(a);
  s = std::sin(a);
  sw = static_cast<int64_t>(sourceWidth);
  sh = static_cast<int64_t>(sourceHeight);
  const double corners[4][2] = {{0, 0}, {sourceWidth, 0}, {0, sourceHeight}, {sourceWidth, sourceHeight}};
  int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto& corner : corners) {
    // The turned bounding box comes from the four turned corners, and it starts from 0 because
    // corner (0, 0) turns to itself. Example: a 40 wide, 10 high source at 90 degrees gives x from
    // 0 to 10 and y from -40 to 0, so dw 10 and dh 40.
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
  const double u = static_cast<double>(i) + 0.5 - static_cast<double>(dw) / 2;
  const double v = static_cast<double>(dh) / 2 - (static_cast<double>(j) + 0.5);
  const double x = static_cast<double>(sw) / 2 + u * c - v * s;
  const double y = static_cast<double>(sh) / 2 - (u * s + v * c);
  // Floor rather than truncation, so a point just left of or above the source gives -1 and counts
  // as outside.
  column = static_cast<int64_t>(std::floor(x));
  row = static_cast<int64_t>(std::floor(y));
}

QImage RotateImage(const QImage& source, double degrees, QRgb outside) {
  Rotation rotation(source.width(), source.height(), degrees);
  // An empty source turns to an empty box and gives a null image.
  if (rotation.dw <= 0 || rotation.dh <= 0) return QImage();
  QImage src = source.convertToFormat(QImage::Format_RGB32);
  QImage out(static_cast<int>(rotation.dw), static_cast<int>(rotation.dh), QImage::Format_RGB32);
  for (int j = 0; j < out.height(); ++j) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(j));
    for (int i = 0; i < out.width(); ++i) {
      int64_t column, row;
      rotation.SourceOf(i, j, column, row);
      line[i] = (column >= 0 && column < src.width() && row >= 0 && row < src.height())
                    ? reinterpret_cast<const QRgb*>(src.constScanLine(static_cast<int>(row)))[column]
                    : outside;
    }
  }
  return out;
}

// Set 0 cuts the custom picture into square frames as tall as the strip; a 96 x 32 strip gives
// three 32 x 32 frames. A strip narrower than it is tall gives none.
void LoadSpriteFrames(PanelState& s) {
  s.frames.clear();
  if (s.spriteSet == 0) {
    QImage strip = DecodePicture(s.customFrames);
    if (!strip.isNull()) SplitStrip(s, strip, strip.height(), strip.height(), strip.width() / strip.height());
    return;
  }
  // Sets 1 to 10 index the table directly; set 0 returns above.
  const SpriteStrip& strip = kStrips[s.spriteSet];
  SplitStrip(s, QImage(QString::fromLatin1(strip.resource)), strip.frameWidth, strip.frameHeight, strip.frames);
}

namespace {

// Where the turned frame lands: centred on the turtle.
QPoint SpriteTopLeft(const PanelState& s, int64_t dw, int64_t dh) {
  // dw / 2 halves in whole pixels before the frame is centred on the turtle. Turtle y grows
  // upward, so it is subtracted from originY.
  int64_t left = TruncateSaturated(s.x - static_cast<double>(dw / 2) + s.originX);
  int64_t top = TruncateSaturated(s.originY - (static_cast<double>(dh / 2) + s.y));
  // The clamp keeps far-off turtles within the range QPoint holds.
  return QPoint(static_cast<int>(std::clamp<int64_t>(left, -1000000, 1000000)),
                static_cast<int>(std::clamp<int64_t>(top, -1000000, 1000000)));
}

}  // namespace

QRect SpriteArea(const PanelState& s) {
  // A hidden turtle or a frame index outside the frames gives an empty area.
  if (!s.visible || s.frame < 0 || s.frame >= static_cast<int32_t>(s.frames.size())) return QRect();
  const QImage& frame = s.frames[s.frame];
  // The same Rotation as TurnedSprite, so the area matches the image that is painted.
  Rotation rotation(frame.width(), frame.height(), s.heading);
  return QRect(SpriteTopLeft(s, rotation.dw, rotation.dh), QSize(rotation.dw, rotation.dh));
}

QImage TurnedSprite(const PanelState& s, QPoint& topLeft) {
  if (!s.visible || s.frame < 0 || s.frame >= static_cast<int32_t>(s.frames.size())) return QImage();
  // Filling outside the frame with white makes the corners of the turned box transparent in the
  // pass below.
  QImage turned = RotateImage(s.frames[s.frame], s.heading, 0xFFFFFFFF);
  if (turned.isNull()) return turned;
  topLeft = SpriteTopLeft(s, turned.width(), turned.height());
  // White is transparent.
  QImage out = turned.convertToFormat(QImage::Format_ARGB32);
  for (int j = 0; j < out.height(); ++j) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(j));
    for (int i = 0; i < out.width(); ++i)
      if ((line[i] & 0xFFFFFFu) == 0xFFFFFFu) line[i] = 0;
  }
  return out;
}

// The timer runs while the animation is on and the interval is non-zero, and is stopped otherwise.
// It is created once; its handler holds a pointer to the state that owns it.
void UpdateAnimationTimer(PanelState& s) {
  if (s.animationRunning && s.animationInterval != 0) {
    if (!s.timer) {
      s.timer = std::make_unique<QTimer>();
      PanelState* state = &s;
      QObject::connect(s.timer.get(), &QTimer::timeout, s.timer.get(), [state] {
        if (state->frames.empty()) return;
        // A hidden turtle keeps its frame but still asks for a repaint.
        if (state->visible) state->frame = (state->frame + 1) % static_cast<int32_t>(state->frames.size());
        RequestRepaint(*state);
      });
    }
    // Starting again also takes up a changed interval.
    s.timer->start(s.animationInterval);
  } else if (s.timer) {
    s.timer->stop();
  }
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
  // The request before the change covers the old sprite, and the one after covers the new.
  RequestRepaint(s);
  // A set outside 0 to 10 falls back to 1.
  s.spriteSet = (set >= 0 && set <= 10) ? set : 1;
  s.frame = 0;
  LoadSpriteFrames(s);
  RequestRepaint(s);
}

void TurtlePanel::SetCustomFrames(std::string bytes) {
  PanelState& s = *state_;
  // Custom frames are taken only while set 0 is chosen.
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
  // A negative value or one above 86400000 becomes 0, which stops the animation.
  if (milliseconds < 0 || milliseconds > 86400000) milliseconds = 0;
  s.animationInterval = milliseconds;
  // Stopping the animation puts the sprite back on frame 0.
  if (milliseconds == 0) {
    RequestRepaint(s);
    s.frame = 0;
    RequestRepaint(s);
  }
  UpdateAnimationTimer(s);
}

// While animating, the frame reads as 0.
int32_t TurtlePanel::CurrentFrame() const { return state_->animationInterval != 0 ? 0 : state_->frame; }

void TurtlePanel::SetCurrentFrame(int32_t frame) {
  PanelState& s = *state_;
  if (s.animationInterval != 0) return;
  RequestRepaint(s);
  // A frame outside 1 to count - 1 becomes 0, so an empty frame list also gives 0.
  s.frame = (frame > 0 && frame <= static_cast<int32_t>(s.frames.size()) - 1) ? frame : 0;
  RequestRepaint(s);
}

void TurtlePanel::SetAnimationRunning(bool running) {
  state_->animationRunning = running;
  UpdateAnimationTimer(*state_);
}

void TurtlePanel::AdvanceFrame() {
  PanelState& s = *state_;
  if (s.frames.empty()) return;
  if (s.visible) s.frame = (s.frame + 1) % static_cast<int32_t>(s.frames.size());
  RequestRepaint(s);
}

}  // namespace tavrel
