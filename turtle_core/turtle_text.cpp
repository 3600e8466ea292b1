// Text along the heading and the font it is written in. The glyphs come from the program's
// glyph source (turtle_core/panel_services.h); the panel places them and colours them.
#include <cmath>

#include "turtle_core/panel_state.h"

namespace tavrel {

void TurtlePanel::WriteText(std::string_view text) {
  PanelState& s = *state_;
  const double heading = std::isfinite(s.heading) ? s.heading : 0;
  s.font.escapement = static_cast<int32_t>(std::trunc(450 - heading)) * 10;
  if (text.empty() || !s.services.glyphs) return;
  const Pixel colour = PixelOf(s.eraser ? s.backgroundColor : s.penColor);
  // The top-left corner of the first character cell sits on the turtle's pixel.
  PixelImage* const images[] = {&s.composite, &s.layer};
  MarkDirty(s, s.services.glyphs->DrawText(text, s.font, colour, PixelColumn(s, s.x), PixelRow(s, s.y), images, 2));
  ShowChanges(s);
}

void TurtlePanel::SetFont(const FontSpec& requested) {
  PanelState& s = *state_;
  if (requested.name.size() >= 64) return;
  s.font.face = requested.name;
  const std::string installed = s.services.glyphs ? s.services.glyphs->InstalledFace(requested.name) : std::string();
  if (!installed.empty()) s.font.face = installed;
  s.font.height = requested.size;
  s.font.width = requested.size;
  s.font.orientation = requested.angle;
  s.font.weight = requested.bold ? 700 : 400;
  s.font.italic = requested.italic;
  s.font.underline = requested.underline;
  s.font.strikeout = requested.strikeout;
}

FontSpec TurtlePanel::GetFont() const {
  const TextFont& f = state_->font;
  FontSpec font;
  font.angle = f.orientation;
  font.bold = f.weight == 700;
  font.italic = f.italic;
  font.strikeout = f.strikeout;
  font.underline = f.underline;
  font.size = f.width;
  font.name = f.face;
  return font;
}

}  // namespace tavrel
