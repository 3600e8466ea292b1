// The desktop's services for the turtle panel (turtle/desktop_services.h).
#include "turtle/desktop_services.h"

#include <QImage>
#include <QString>

#include "turtle/canvas_image.h"
#include "turtle/picture_decoder.h"
#include "turtle/qt_glyphs.h"

namespace tavrel {

namespace {

class QtPictureDecoder final : public PictureDecoder {
 public:
  // An undecodable picture gives a null QImage, which ToPixelImage turns into an empty PixelImage.
  PixelImage Decode(std::string_view bytes) override { return ToPixelImage(DecodePicture(bytes)); }
};

// The ten strips, compiled into each program that draws (tavrel_add_turtle_sprites).
class ResourceSpriteStrips final : public SpriteStrips {
 public:
  // Loads ":/sprites/<name>.bmp" from the compiled-in resources; an unknown name gives a null
  // image and so an empty strip.
  PixelImage Strip(std::string_view name) override {
    return ToPixelImage(QImage(QStringLiteral(":/sprites/") + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())) +
                               QStringLiteral(".bmp")));
  }
};

}  // namespace

PanelServices DesktopPanelServices() {
  // Function-local statics are built on the first call, and every call hands out the same three
  // objects.
  static QtPictureDecoder pictures;
  static ResourceSpriteStrips sprites;
  static QtGlyphSource glyphs;
  return {&pictures, &sprites, &glyphs};
}

QtAnimationClock::QtAnimationClock(TurtlePanel& panel) {
  // The lambda holds `panel` by reference, so the panel must outlive the clock; each timeout
  // advances one frame.
  QObject::connect(&timer_, &QTimer::timeout, [&panel] { panel.AdvanceFrame(); });
}

// QTimer::start restarts a running timer with the new interval.
void QtAnimationClock::Start(int32_t milliseconds) { timer_.start(milliseconds); }

void QtAnimationClock::Stop() { timer_.stop(); }

}  // namespace tavrel
