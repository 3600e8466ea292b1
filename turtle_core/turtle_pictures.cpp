// Pictures on the canvas: pictures placed by scripts, the background picture with its
// layouts, and reading a canvas colour back.
#include <algorithm>
#include <cmath>

#include "engine/classroom.h"
#include "engine/paths.h"
#include "turtle_core/panel_state.h"

namespace tavrel {

// With no picture service installed every decode gives an empty image, which the callers treat as
// a picture that failed.
PixelImage DecodePicture(PanelState& s, std::string_view bytes) {
  return s.services.pictures ? s.services.pictures->Decode(bytes) : PixelImage();
}

void DrawPictureLayout(PanelState& s, const PixelImage& picture, int64_t left, int64_t top, int64_t width,
                       int64_t height, int32_t layout, bool intoLayer) {
  const int64_t pw = picture.Width(), ph = picture.Height();
  // Layout 0 stretches the picture over the box, 1 centres it unscaled, 2 tiles it from the box's
  // corner; any other layout draws nothing.
  if (pw <= 0 || ph <= 0 || width <= 0 || height <= 0 || layout < 0 || layout > 2) return;
  // The part of the canvas the picture covers, and where the picture itself starts.
  int64_t originX = left, originY = top, coverWidth = width, coverHeight = height;
  if (layout == 1) {
    // Centring happens only when the box is larger: width 100 and pw 40 start the picture 30
    // columns in and cover 40; a wider picture starts at left and is cut to the box.
    originX = left + std::max<int64_t>(0, (width - pw) / 2);
    originY = top + std::max<int64_t>(0, (height - ph) / 2);
    coverWidth = std::min(width, pw);
    coverHeight = std::min(height, ph);
  }
  const int64_t firstColumn = std::max<int64_t>(originX, 0);
  // Clipped to the canvas; the 64-bit sums keep a box near the int limits from wrapping.
  const int64_t lastColumn = std::min<int64_t>(originX + coverWidth, s.width) - 1;
  const int64_t firstRow = std::max<int64_t>(originY, 0);
  const int64_t lastRow = std::min<int64_t>(originY + coverHeight, s.height) - 1;
  if (firstColumn > lastColumn || firstRow > lastRow) return;
  // Source column of every covered canvas column (nearest pixel when stretching).
  std::vector<int> columns(static_cast<size_t>(lastColumn - firstColumn + 1));
  for (int64_t x = firstColumn; x <= lastColumn; ++x) {
    const int64_t offset = x - originX;
    // Stretching samples the pixel centre: pw 40 over width 100 maps offset 10 to (10.5)*40/100 =
    // 4.2, column 4; the clamp keeps the rounding inside the picture.
    int64_t column = layout == 0   ? static_cast<int64_t>((static_cast<double>(offset) + 0.5) * pw / width)
                     : layout == 1 ? offset
                                   : offset % pw;
    columns[static_cast<size_t>(x - firstColumn)] = static_cast<int>(std::clamp<int64_t>(column, 0, pw - 1));
  }
  for (int64_t y = firstRow; y <= lastRow; ++y) {
    const int64_t offset = y - originY;
    int64_t row = layout == 0   ? static_cast<int64_t>((static_cast<double>(offset) + 0.5) * ph / height)
                  : layout == 1 ? offset
                                : offset % ph;
    const Pixel* from = picture.Row(static_cast<int>(std::clamp<int64_t>(row, 0, ph - 1)));
    Pixel* composite = s.composite.Row(static_cast<int>(y));
    Pixel* layer = intoLayer ? s.layer.Row(static_cast<int>(y)) : nullptr;
    for (int64_t x = firstColumn; x <= lastColumn; ++x) {
      // Alpha is forced to 0xFF, so every drawn pixel is opaque whatever the source alpha.
      const Pixel pixel = from[columns[static_cast<size_t>(x - firstColumn)]] | kOpaque;
      composite[x] = pixel;
      if (layer) layer[x] = pixel;
    }
  }
  MarkDirty(s, PixelRect{static_cast<int>(firstColumn), static_cast<int>(firstRow),
                         static_cast<int>(lastColumn - firstColumn + 1), static_cast<int>(lastRow - firstRow + 1)});
}

bool ReadPictureFile(std::string_view pathText, std::string& bytes) {
  if (pathText.empty()) return false;
  const std::string path = FileSystemPath(pathText);
  // An empty path, a path the classroom refuses to look inside, or a failed read all give false;
  // kMaxPictureFileBytes is passed to ReadRegularFile as its limit.
  return !ClassroomRefusesPath(path, ClassroomUse::kLookInside) && ReadRegularFile(path, bytes, kMaxPictureFileBytes);
}

bool TurtlePanel::LoadPictureFile(std::string_view pathText, int32_t x, int32_t y, std::optional<int32_t> width,
                                  std::optional<int32_t> height, int32_t layout) {
  std::string bytes;
  if (!ReadPictureFile(pathText, bytes)) return false;
  return LoadPictureData(bytes, x, y, width, height, layout);
}

bool TurtlePanel::LoadPictureData(std::string_view bytes, int32_t x, int32_t y, std::optional<int32_t> width,
                                  std::optional<int32_t> height, int32_t layout) {
  PanelState& s = *state_;
  const PixelImage picture = DecodePicture(s, bytes);
  if (picture.Empty()) return false;
  // Script y grows upward while canvas rows grow downward, hence originY minus y; the 64-bit sum
  // keeps the offsets from overflowing int.
  DrawPictureLayout(s, picture, int64_t{s.originX} + x, int64_t{s.originY} - y, width.value_or(picture.Width()),
                    height.value_or(picture.Height()), layout, true);
  RequestRepaint(s);
  return true;
}

ColorValue TurtlePanel::GetPixelColor(double x, double y) const {
  const PanelState& s = *state_;
  const int64_t px = PixelColumn(s, x), py = PixelRow(s, y);
  // -1 marks a point off the canvas.
  if (px < 0 || px >= s.width || py < 0 || py >= s.height) return -1;
  return ColorOfPixel(s.composite.At(static_cast<int>(px), static_cast<int>(py)));
}

void TurtlePanel::SetBackgroundPicture(std::string bytes) {
  PanelState& s = *state_;
  // Decoded first: a picture too large for the memory left throws, and the panel keeps
  // its background as it was.
  PixelImage picture = bytes.empty() ? PixelImage() : DecodePicture(s, bytes);
  // Empty bytes store an empty image, clearing the background picture.
  s.pictureData = std::move(bytes);
  s.picture = std::move(picture);
  RebuildBackground(s, true);
}

void TurtlePanel::SetPictureLayout(int32_t layout) {
  PanelState& s = *state_;
  // Without picture data the layout is not stored, so a layout given before any picture is lost.
  if (s.pictureData.empty()) return;
  s.pictureLayout = layout;
  RebuildBackground(s, true);
}

}  // namespace tavrel
