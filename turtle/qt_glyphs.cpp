// Qt's fonts as the canvas's glyph source (turtle/qt_glyphs.h).
#include "turtle/qt_glyphs.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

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

std::string QtGlyphSource::InstalledFace(std::string_view face) {
  const QString family = InstalledFamily(FromGbk(face));
  return family.isEmpty() ? std::string() : ToGbk(family);
}

PixelRect QtGlyphSource::DrawText(std::string_view text, const TextFont& f, Pixel colour, int64_t column, int64_t row,
                                  PixelImage* const* images, int imageCount) {
  if (text.empty() || imageCount <= 0 || images[0]->Empty() || !FontsAvailable()) return PixelRect();
  const int canvasWidth = images[0]->Width(), canvasHeight = images[0]->Height();
  const QFont font = QtFont(f);
  const QFontMetricsF metrics(font);
  // The text turns about the top-left corner of its first character cell,
  // counter-clockwise by the escapement.
  QTransform transform;
  transform.translate(static_cast<double>(column), static_cast<double>(row));
  transform.rotate(-f.escapement / 10.0);
  const QRectF canvas(0, 0, canvasWidth, canvasHeight);
  // Only the characters that can reach the canvas are laid out: the rest of a text of
  // millions of characters would cost seconds and gigabytes and show nothing.
  const double farthest = transform.inverted().mapRect(canvas).right() + metrics.maxWidth() + metrics.height();
  const QString string = TextUpTo(FromGbk(text), metrics, farthest);
  const QRectF cell(0, 0, metrics.horizontalAdvance(string) + metrics.height(), metrics.height() * 1.5);
  // Cut to the canvas while still in floating point: the turtle can stand far beyond the
  // range of whole pixel coordinates.
  const QRectF box = transform.mapRect(cell).adjusted(-2, -2, 2, 2);
  if (!box.intersects(canvas)) return PixelRect();
  const QRect reach = (box & canvas).toAlignedRect() & QRect(0, 0, canvasWidth, canvasHeight);
  if (reach.isEmpty()) return PixelRect();
  // Qt paints straight into the canvas's pixels. Decorations such as an underline across
  // turned text come out smoothed, and are blended with what lies below them.
  for (int i = 0; i < imageCount; ++i) {
    QImage image(reinterpret_cast<uchar*>(images[i]->Data()), images[i]->Width(), images[i]->Height(),
                 static_cast<qsizetype>(images[i]->Width()) * 4, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(colour));
    painter.setTransform(transform);
    painter.drawText(QPointF(0, metrics.ascent()), string);
  }
  return {reach.x(), reach.y(), reach.width(), reach.height()};
}

}  // namespace tavrel
