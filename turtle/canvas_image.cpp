// The panel's pixels as Qt images (turtle/canvas_image.h).
#include "turtle/canvas_image.h"

namespace tavrel {

// Borrows the pixel memory without copying, with one 32-bit word per pixel, so a row is Width()*4
// bytes (a 100-pixel row is 400 bytes); the result is only valid while `pixels` keeps its buffer.
QImage WrapPixels(const PixelImage& pixels) {
  if (pixels.Empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(pixels.Data()), pixels.Width(), pixels.Height(),
                static_cast<qsizetype>(pixels.Width()) * 4, QImage::Format_RGB32);
}

PixelImage ToPixelImage(const QImage& image) {
  PixelImage out;
  if (image.isNull()) return out;
  // Converting to RGB32 first lets each scanline be read as QRgb words, whatever the source
  // format.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull() || !out.Allocate(rgb.width(), rgb.height())) return out;
  for (int y = 0; y < rgb.height(); ++y) {
    const QRgb* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    Pixel* to = out.Row(y);
    // OR-ing in kOpaque forces every copied pixel to be opaque.
    for (int x = 0; x < rgb.width(); ++x) to[x] = from[x] | kOpaque;
  }
  return out;
}

// copy() gives the image its own memory, so it stays valid after the panel's buffer changes.
QImage RenderWithSprite(const TurtlePanel& panel) { return WrapPixels(panel.RenderWithSprite()).copy(); }

void PaintPanel(QPainter& painter, const TurtlePanel& panel, const QRect& area) {
  const QImage canvas = CompositeImage(panel);
  // Only the part of the requested area that lies on the canvas is drawn.
  const QRect visible = area & canvas.rect();
  if (!visible.isEmpty()) painter.drawImage(visible.topLeft(), canvas, visible);
  int left = 0, top = 0;
  const PixelImage turned = panel.TurnedSprite(left, top);
  if (turned.Empty()) return;
  // ARGB32 so the sprite's alpha blends over the canvas; `turned` lives until the end of the
  // function, past the draw.
  const QImage sprite(reinterpret_cast<const uchar*>(turned.Data()), turned.Width(), turned.Height(),
                      static_cast<qsizetype>(turned.Width()) * 4, QImage::Format_ARGB32);
  if (QRect(QPoint(left, top), sprite.size()).intersects(visible)) {
    painter.save();
    // The clip keeps the sprite inside the repainted area; save/restore return the painter's clip
    // to the caller.
    painter.setClipRect(visible);
    painter.drawImage(QPoint(left, top), sprite);
    painter.restore();
  }
}

}  // namespace tavrel
