// The desktop's glyphs for text on the canvas: Qt's fonts, drawn without smoothing.
#pragma once

#include <QFontMetricsF>
#include <QString>

#include "turtle_core/panel_services.h"

namespace tavrel {

class QtGlyphSource final : public GlyphSource {
 public:
  std::string InstalledFace(std::string_view face) override;
  PixelRect DrawText(std::string_view text, const TextFont& font, Pixel colour, int64_t column, int64_t row,
                     PixelImage* const* images, int imageCount) override;
};

// The leading part of a text written from x = 0 along its baseline that holds every
// character starting before x = limit - the widest character, so that a long text is laid
// out only as far as the canvas reaches.
QString TextUpTo(const QString& text, const QFontMetricsF& metrics, double limit);

}  // namespace tavrel
