/*
 * Passes faces and text to the page as UTF-8 and gets back results that the page allocates and
 * this code frees with std::free. A face spelling comes back in the engine's encoding, or empty
 * when the page returns none. DrawText stamps an ink mask in one colour into every image given.
 */
#include "web/host/web_glyphs.h"

#include <algorithm>
#include <cstdlib>

#include "engine/encoding.h"
#include "web/host/js_imports.h"

namespace tavrel {

std::string WebGlyphs::InstalledFace(std::string_view face) {
  char* installed = tavrel_js_installed_face(GbkToUtf8(face).c_str());
  std::string spelling = installed ? Utf8ToGbk(installed) : std::string();
  std::free(installed);
  return spelling;
}

PixelRect WebGlyphs::DrawText(std::string_view text, const TextFont& font, Pixel colour, int64_t column, int64_t row,
                              PixelImage* const* images, int imageCount) {
  // Without a target image there is nothing to clip to, so nothing is drawn.
  if (imageCount < 1 || images[0]->Empty()) return {};
  const int32_t* mask = tavrel_js_draw_text(GbkToUtf8(text).c_str(), GbkToUtf8(font.face).c_str(), font.height,
                                            font.width, font.escapement, font.weight, font.italic, font.underline,
                                            font.strikeout);
  if (!mask) return {};
  // The mask's header: its width and height and where the first cell's top-left corner
  // lies in it; one byte a pixel follows.
  const int width = mask[0], height = mask[1];
  // The mask's offsets move its origin. Example: column 10 with mask[2] = 3 puts the mask's left
  // edge at x = 7.
  const int64_t left = column - mask[2], top = row - mask[3];
  const auto* ink = reinterpret_cast<const uint8_t*>(mask + 4);
  const int canvasWidth = images[0]->Width(), canvasHeight = images[0]->Height();
  // The mask is clipped to the first image's size, and every other image is assumed to be at least
  // that large.
  const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
  const int64_t x1 = std::min<int64_t>(left + width, canvasWidth), y1 = std::min<int64_t>(top + height, canvasHeight);
  PixelRect changed{};
  if (x0 < x1 && y0 < y1) {
    for (int i = 0; i < imageCount; ++i) {
      for (int64_t y = y0; y < y1; ++y) {
        Pixel* out = images[i]->Row(static_cast<int>(y));
        // Mask rows are `width` bytes apart, with row 0 at y = top.
        const uint8_t* in = ink + (y - top) * width;
        for (int64_t x = x0; x < x1; ++x)
          if (in[x - left]) out[x] = colour;
      }
    }
    // The reported rectangle covers the clipped mask area, ink or not.
    changed = PixelRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  }
  std::free(const_cast<int32_t*>(mask));
  return changed;
}

}  // namespace tavrel
