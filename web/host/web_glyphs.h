// Text on the canvas in the browser: the page renders each text as a mask of ink pixels
// (library.js, the glyph source of tavrel.mjs) and the canvas takes the pen's colour where
// the mask has ink. Without a glyph source (the node runner) text draws nothing.
#pragma once

#include "turtle_core/panel_services.h"

namespace tavrel {

class WebGlyphs final : public GlyphSource {
 public:
  std::string InstalledFace(std::string_view face) override;
  PixelRect DrawText(std::string_view text, const TextFont& font, Pixel colour, int64_t column, int64_t row,
                     PixelImage* const* images, int imageCount) override;
};

}  // namespace tavrel
