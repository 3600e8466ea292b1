// The turtle panel's pixels as Qt images: wrapped without copying for painting and saving,
// and the window's paint of the canvas with the sprite over it.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include "turtle_core/pixels.h"
#include "turtle_core/turtle_panel.h"

namespace tavrel {

// A read-only RGB32 image over the pixels, valid while they are; a null image for an empty
// one. Writing to it copies (Qt detaches from memory it does not own).
QImage WrapPixels(const PixelImage& pixels);
// The image's pixels, opaque, as 0xAARRGGBB words; an empty image for a null one.
PixelImage ToPixelImage(const QImage& image);

inline QRect ToQRect(const PixelRect& r) { return QRect(r.x, r.y, r.width, r.height); }
inline PixelRect ToPixelRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The panel's two images, wrapped (valid until the panel is resized).
inline QImage CompositeImage(const TurtlePanel& panel) { return WrapPixels(panel.CompositeImage()); }
inline QImage StrokeLayer(const TurtlePanel& panel) { return WrapPixels(panel.StrokeLayer()); }
// The canvas with the sprite on it, as the window shows it (a copy).
QImage RenderWithSprite(const TurtlePanel& panel);

// Paints the canvas and the sprite over `area` (panel coordinates; the painter's origin is
// the panel's top-left corner).
void PaintPanel(QPainter& painter, const TurtlePanel& panel, const QRect& area);

}  // namespace tavrel
