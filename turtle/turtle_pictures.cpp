// Pictures on the canvas: pictures placed by scripts, the background picture with its
// layouts, and reading a canvas colour back.
#include <algorithm>
#include <cmath>

#include "engine/classroom.h"
#include "engine/paths.h"
#include "turtle/panel_state.h"
#include "turtle/picture_decoder.h"

namespace tavrel {

// Draws the picture into the rectangle by layout (0 stretch, 1 centre, 2 tile), clipped to the
// canvas. It always writes the composite image, writes the layer too when intoLayer, and marks
// only the covered rectangle dirty.
void DrawPictureLayout(PanelState& s, const QImage& picture, int64_t left, int64_t top, int64_t width,
                       int64_t height, int32_t layout, bool intoLayer) {
  const int64_t pw = picture.width(), ph = picture.height();
  // An empty picture, an empty or negative rectangle, or a layout outside 0 to 2 draws nothing.
  if (pw <= 0 || ph <= 0 || width <= 0 || height <= 0 || layout < 0 || layout > 2) return;
  // The part of the canvas the picture covers, and where the picture itself starts.
  int64_t originX = left, originY = top, coverWidth = width, coverHeight = height;
  if (layout == 1) {
    // When centring, a picture smaller than the rectangle starts halfway into the spare room and
    // covers only its own size. A larger one starts at the rectangle's corner and is cut to it.
    // Example: width 100 and pw 40 give originX = left + 30 and coverWidth 40.
    originX = left + std::max<int64_t>(0, (width - pw) / 2);
    originY = top + std::max<int64_t>(0, (height - ph) / 2);
    coverWidth = std::min(width, pw);
    coverHeight = std::min(height, ph);
  }
  const int64_t firstColumn = std::max<int64_t>(originX, 0);
  // Both bounds are inclusive: the covered span is cut to columns 0 to s.width - 1, and rows
  // likewise below.
  const int64_t lastColumn = std::min<int64_t>(originX + coverWidth, s.width) - 1;
  const int64_t firstRow = std::max<int64_t>(originY, 0);
  const int64_t lastRow = std::min<int64_t>(originY + coverHeight, s.height) - 1;
  if (firstColumn > lastColumn || firstRow > lastRow) return;
  // A 32-bit copy lets each scan line be read as an array of QRgb.
  const QImage source = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
  // Source column of every covered canvas column (nearest pixel when stretching).
  std::vector<int> columns(static_cast<size_t>(lastColumn - firstColumn + 1));
  // The source column of each canvas column is worked out once and reused for every row. Offset is
  // never negative, because the first column is never left of originX.
  for (int64_t x = firstColumn; x <= lastColumn; ++x) {
    const int64_t offset = x - originX;
    // Stretching samples at the destination pixel centre. With pw 10 and width 20, offset 0 gives
    // 0.25, so column 0, and offset 19 gives 9.75, so column 9. Tiling wraps with the remainder.
    int64_t column = layout == 0   ? static_cast<int64_t>((static_cast<double>(offset) + 0.5) * pw / width)
                     : layout == 1 ? offset
                                   : offset % pw;
    // The clamp keeps rounding at the far edge inside the picture.
    columns[static_cast<size_t>(x - firstColumn)] = static_cast<int>(std::clamp<int64_t>(column, 0, pw - 1));
  }
  for (int64_t y = firstRow; y <= lastRow; ++y) {
    const int64_t offset = y - originY;
    int64_t row = layout == 0   ? static_cast<int64_t>((static_cast<double>(offset) + 0.5) * ph / height)
                  : layout == 1 ? offset
                                : offset % ph;
    const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(static_cast<int>(std::clamp<int64_t>(row, 0, ph - 1))));
    QRgb* composite = reinterpret_cast<QRgb*>(s.composite.scanLine(static_cast<int>(y)));
    QRgb* layer = intoLayer ? reinterpret_cast<QRgb*>(s.layer.scanLine(static_cast<int>(y))) : nullptr;
    for (int64_t x = firstColumn; x <= lastColumn; ++x) {
      // The alpha byte is forced to FF, so every drawn pixel is opaque.
      const QRgb pixel = from[columns[static_cast<size_t>(x - firstColumn)]] | 0xFF000000u;
      composite[x] = pixel;
      if (layer) layer[x] = pixel;
    }
  }
  MarkDirty(s, QRect(static_cast<int>(firstColumn), static_cast<int>(firstRow), static_cast<int>(lastColumn - firstColumn + 1),
                     static_cast<int>(lastRow - firstRow + 1)));
}

// Succeeds only for a non-empty path that the classroom rules let be looked inside and that reads
// as a regular file within kMaxPictureFileBytes.
bool ReadPictureFile(std::string_view pathText, std::string& bytes) {
  if (pathText.empty()) return false;
  const std::string path = FileSystemPath(pathText);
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
  QImage picture = DecodePicture(bytes);
  if (picture.isNull()) return false;
  // Turtle y grows upward, so it is subtracted from originY. A missing width or height keeps the
  // picture's own size. The picture goes into the layer as well, so it becomes part of the
  // drawing.
  DrawPictureLayout(s, picture, int64_t{s.originX} + x, int64_t{s.originY} - y, width.value_or(picture.width()),
                    height.value_or(picture.height()), layout, true);
  RequestRepaint(s);
  return true;
}

ColorValue TurtlePanel::GetPixelColor(double x, double y) const {
  const PanelState& s = *state_;
  const int64_t px = PixelColumn(s, x), py = PixelRow(s, y);
  // A point off the canvas answers -1.
  if (px < 0 || px >= s.width || py < 0 || py >= s.height) return -1;
  // Reads the composite image, so background and picture count as well as the drawing. The pixel
  // is turned back into 0x00BBGGRR.
  return ColorOfPixel(reinterpret_cast<const QRgb*>(s.composite.constScanLine(static_cast<int>(py)))[px]);
}

void TurtlePanel::SetBackgroundPicture(std::string bytes) {
  PanelState& s = *state_;
  // Decoded first: a picture too large for the memory left throws, and the panel keeps
  // its background as it was.
  QImage picture = bytes.empty() ? QImage() : DecodePicture(bytes);
  s.pictureData = std::move(bytes);
  s.picture = std::move(picture);
  RebuildBackground(s, true);
}

void TurtlePanel::SetPictureLayout(int32_t layout) {
  PanelState& s = *state_;
  // Without background picture data, the layout is not even stored.
  if (s.pictureData.empty()) return;
  s.pictureLayout = layout;
  RebuildBackground(s, true);
}

}  // namespace tavrel
