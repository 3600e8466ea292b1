// 24-bit uncompressed BMP files of the canvas or of a window snapshot, for 保存图形 and
// the runner. The header is free of Qt includes so that the built-ins can use it.
#pragma once

#include <string>

class QImage;

namespace tavrel {

class TurtlePanel;
class SnapshotSource;

// The bytes of a 24-bit uncompressed BMP file of the image; "" for a null image.
std::string EncodeBmp24(const QImage& image);
// The panel's canvas with the sprite on it.
std::string EncodeCanvasBmp(const TurtlePanel& panel);
// The snapshot of the source; "" when it gives none.
std::string EncodeSnapshotBmp(SnapshotSource& source);

}  // namespace tavrel
