#include "turtle/design_scale.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

// The width of a Chinese character in the font the windows were designed for.
constexpr double kDesignCharacterWidth = 12.0;

}  // namespace

double DesignScale() {
  const double width = QFontMetricsF(QGuiApplication::font()).horizontalAdvance(QChar(0x4E2D));  // 中
  return std::max(1.0, width / kDesignCharacterWidth);
}

int Scaled(int designPixels) { return static_cast<int>(std::lround(designPixels * DesignScale())); }

QPoint Scaled(QPoint design) { return QPoint(Scaled(design.x()), Scaled(design.y())); }

QSize Scaled(QSize design) { return QSize(Scaled(design.width()), Scaled(design.height())); }

QRect Scaled(const QRect& design) { return QRect(Scaled(design.topLeft()), Scaled(design.size())); }

}  // namespace tavrel
