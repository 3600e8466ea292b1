// Text along the heading and the font it is written in.
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "turtle/panel_state.h"
#include "turtle/qt_text.h"

namespace tavrel {

namespace {

// The face for an empty name or one that no installed font has: a face that holds the
// Chinese characters, so that beginners' texts never show as boxes.
const char16_t kDefaultFace[] = u"WenQuanYi Micro Hei";

// Character cells taller than this are drawn at this height: a larger glyph cannot show
// more than a stroke of itself on a canvas, and would cost the rasteriser dearly.
constexpr int kMaxCellHeight = 16384;

bool FontsAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The installed family whose name equals the name ignoring letter case, or "".
QString InstalledFamily(const QString& name) {
  if (name.isEmpty() || !FontsAvailable()) return QString();
  for (const QString& family : QFontDatabase::families())
    if (family.compare(name, Qt::CaseInsensitive) == 0) return family;
  return QString();
}

// A Qt font for the description: the cell height (ascent plus descent) is the height, and
// a width stretches the characters so that their average width is that width.
QFont QtFont(const TextFont& f) {
  QString family = InstalledFamily(FromGbk(f.face));
  QFont font(family.isEmpty() ? QString::fromUtf16(kDefaultFace) : family);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setWeight(f.weight >= 700 ? QFont::Bold : QFont::Normal);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeout);
  int height = f.height;
  int pixelSize;
  if (height < 0) {
    pixelSize = std::min(-static_cast<int64_t>(height), int64_t{kMaxCellHeight});
  } else {
    if (height == 0) height = 16;
    height = std::min(height, kMaxCellHeight);
    font.setPixelSize(height);
    QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    pixelSize = cell > 0 ? static_cast<int>(std::lround(height * height / cell)) : height;
  }
  font.setPixelSize(std::max(pixelSize, 1));
  if (f.width != 0) {
    const double wanted = std::min(std::fabs(static_cast<double>(f.width)), double{kMaxCellHeight});
    const double average = QFontMetricsF(font).averageCharWidth();
    if (average > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(100 * wanted / average)), 1, 4000));
  }
  return font;
}

}  // namespace

QString TextUpTo(const QString& text, const QFontMetricsF& metrics, double limit) {
  // The measured part doubles, so the work stays in proportion to the part returned. Once
  // a part ends beyond the limit, its last character and all after it start beyond
  // limit - the widest character.
  for (qsizetype n = 256; n < text.size(); n *= 2)
    if (metrics.horizontalAdvance(text.left(n)) > limit) return text.left(n);
  return text;
}

void TurtlePanel::WriteText(std::string_view text) {
  PanelState& s = *state_;
  const double heading = std::isfinite(s.heading) ? s.heading : 0;
  s.font.escapement = static_cast<int32_t>(std::trunc(450 - heading)) * 10;
  if (text.empty() || !FontsAvailable()) return;
  const QRgb colour = PixelOf(s.eraser ? s.backgroundColor : s.penColor);
  const QFont font = QtFont(s.font);
  const QFontMetricsF metrics(font);
  // The top-left corner of the first character cell sits on the turtle's pixel, and the
  // text turns about it, counter-clockwise by the escapement.
  const double px = static_cast<double>(PixelColumn(s, s.x)), py = static_cast<double>(PixelRow(s, s.y));
  QTransform transform;
  transform.translate(px, py);
  transform.rotate(-s.font.escapement / 10.0);
  const QRectF canvas(0, 0, s.width, s.height);
  // Only the characters that can reach the canvas are laid out: the rest of a text of
  // millions of characters would cost seconds and gigabytes and show nothing.
  const double farthest = transform.inverted().mapRect(canvas).right() + metrics.maxWidth() + metrics.height();
  const QString string = TextUpTo(FromGbk(text), metrics, farthest);
  const QRectF cell(0, 0, metrics.horizontalAdvance(string) + metrics.height(), metrics.height() * 1.5);
  // Cut to the canvas while still in floating point: the turtle can stand far beyond the
  // range of whole pixel coordinates.
  const QRectF box = transform.mapRect(cell).adjusted(-2, -2, 2, 2);
  if (!box.intersects(canvas)) return;
  const QRect reach = (box & canvas).toAlignedRect() & QRect(0, 0, s.width, s.height);
  if (reach.isEmpty()) return;
  for (QImage* image : {&s.composite, &s.layer}) {
    QPainter painter(image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(colour));
    painter.setTransform(transform);
    painter.drawText(QPointF(0, metrics.ascent()), string);
  }
  MarkDirty(s, reach);
  ShowChanges(s);
}

void TurtlePanel::SetFont(const FontSpec& requested) {
  PanelState& s = *state_;
  if (requested.name.size() >= 64) return;
  s.font.face = requested.name;
  const QString family = InstalledFamily(FromGbk(requested.name));
  if (!family.isEmpty()) s.font.face = ToGbk(family);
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
