// What the turtle panel takes from the program around it: decoded pictures, the pixels of
// the sprite strips, glyphs of the installed fonts and a clock for the sprite's
// animation. The desktop gives them from Qt (turtle/desktop_services.h); a program that
// gives none still draws lines, shapes and fills, and simply shows no pictures, sprite or
// text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "turtle_core/pixels.h"

namespace tavrel {

// Larger pictures are refused rather than allocated, by the size their header declares
// (the desktop's readers have the same kind of limit: 256 MiB of 32-bit pixels).
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;

// A larger file is no picture that the canvas takes, and is never read: the largest file a
// picture within the pixel limit needs is a PCX of four planes with every byte written as
// a run, eight bytes a pixel (512 MiB).
inline constexpr uint64_t kMaxPictureFileBytes = uint64_t{1} << 30;

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  // The picture as opaque pixels, or an empty image when the data is no picture that the
  // canvas takes. May throw std::bad_alloc when the picture would not fit in memory.
  virtual PixelImage Decode(std::string_view bytes) = 0;
};

class SpriteStrips {
 public:
  virtual ~SpriteStrips() = default;
  // The strip of frames side by side, by its name ("TURTLE", "LADYBUG", ...); an empty
  // image when there is none.
  virtual PixelImage Strip(std::string_view name) = 0;
};

// The font of a text written on the canvas; face is code page 936 text.
struct TextFont {
  int32_t height = 24;
  int32_t width = 0;
  int32_t escapement = 0;   // tenths of a degree, counter-clockwise
  int32_t orientation = 0;  // as set, read back only
  int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  std::string face;
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // The installed face whose name equals `face` ignoring letter case, in the spelling of
  // the installed font; "" when there is none.
  virtual std::string InstalledFace(std::string_view face) = 0;
  // Draws the code page 936 `text` in `font` and `colour` into each of the images (all of
  // one size), the top-left corner of its first character cell on pixel (column, row) and
  // the text turned about it by the font's escapement. Returns the part of the images the
  // text may have changed.
  virtual PixelRect DrawText(std::string_view text, const TextFont& font, Pixel colour, int64_t column, int64_t row,
                             PixelImage* const* images, int imageCount) = 0;
};

// A periodic clock for the sprite's animation: it calls the panel's AdvanceFrame every
// `milliseconds` once started.
class AnimationClock {
 public:
  virtual ~AnimationClock() = default;
  virtual void Start(int32_t milliseconds) = 0;
  virtual void Stop() = 0;
};

// None of them is owned; each may be missing.
struct PanelServices {
  PictureDecoder* pictures = nullptr;
  SpriteStrips* sprites = nullptr;
  GlyphSource* glyphs = nullptr;
};

}  // namespace tavrel
