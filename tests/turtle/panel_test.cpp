// Turtle panel behaviour that scripts cannot see: the window hooks, the sprite and its
// animation, the turned text, the rotation and the picture decoder on damaged data.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "turtle/canvas_image.h"
#include "turtle/desktop_services.h"
#include "turtle/picture_decoder.h"
#include "turtle/qt_glyphs.h"
#include "turtle_core/panel_state.h"
#include "turtle_core/turtle_panel.h"

namespace tavrel {
namespace {

class RecordingDisplay : public TurtleDisplay {
 public:
  void PaintNow(const PixelRect& area) override {
    ++paints;
    painted |= ToQRect(area);
  }
  void ScheduleRepaint() override { ++scheduled; }
  int paints = 0;
  int scheduled = 0;
  QRect painted;
};

// The box of the pixels that differ from the colour.
QRect ChangedBox(const QImage& image, QRgb background) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
  return box;
}

const QRgb kBackground = PixelOf(0xC06000);

TEST(TurtlePanelDisplay, DrawingIsShownAtOnceThenThrottledWithOneScheduledRepaint) {
  TurtlePanel panel(200, 100, DesktopPanelServices());
  RecordingDisplay display;
  panel.SetDisplay(&display);
  panel.Forward(10);
  EXPECT_EQ(display.paints, 1);
  EXPECT_TRUE(display.painted.contains(QRect(100, 40, 1, 10)));
  // Many more lines within one frame interval: no further synchronous paint, and one
  // request for a later repaint. The interval is made long for this, so that a slow
  // machine cannot let it pass in the middle of the lines.
  panel.SetFrameInterval(3600 * 1000);
  for (int i = 0; i < 1000; ++i) {
    panel.TurnRight(1);
    panel.Forward(1);
  }
  EXPECT_EQ(display.paints, 1);
  EXPECT_EQ(display.scheduled, 1);
  panel.FlushDisplay();
  EXPECT_EQ(display.paints, 2);
  // After the interval the next drawing paints again.
  panel.SetFrameInterval(16);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  panel.Forward(5);
  EXPECT_EQ(display.paints, 3);
  panel.SetDisplay(nullptr);
}

TEST(TurtlePanelDisplay, PaintPutsTheTurnedSpriteOverTheCanvasOnly) {
  TurtlePanel panel(100, 100, DesktopPanelServices());
  panel.TurnRight(90);
  QImage window(100, 100, QImage::Format_RGB32);
  {
    QPainter painter(&window);
    PaintPanel(painter, panel, window.rect());
  }
  EXPECT_EQ(window, RenderWithSprite(panel));
  // The ladybug (25 x 30) lies across the heading: 30 wide and 25 high at heading 90.
  const QRect sprite = ChangedBox(window, kBackground);
  EXPECT_LE(sprite.width(), 30);
  EXPECT_LE(sprite.height(), 25);
  EXPECT_GT(sprite.width(), sprite.height());
  EXPECT_TRUE(sprite.contains(50, 50));
  EXPECT_EQ(ChangedBox(CompositeImage(panel), kBackground), QRect());
  EXPECT_EQ(panel.GetPixelColor(0, 0), 0xC06000);
  panel.HideTurtle();
  panel.HideTurtle();
  EXPECT_EQ(RenderWithSprite(panel), CompositeImage(panel));
  panel.ShowTurtle();
  EXPECT_NE(RenderWithSprite(panel), CompositeImage(panel));
}

// A window that paints what the panel asks it to paint, as the workbench's view does.
class PaintingDisplay : public TurtleDisplay {
 public:
  explicit PaintingDisplay(TurtlePanel& panel) : panel_(panel), shown(panel.Width(), panel.Height(), QImage::Format_RGB32) {
    shown.fill(Qt::white);
  }
  void PaintNow(const PixelRect& area) override {
    QPainter painter(&shown);
    PaintPanel(painter, panel_, ToQRect(area));
  }
  // A later repaint of the whole window, as QWidget::update gives.
  void ScheduleRepaint() override { PaintNow(PixelRect{0, 0, panel_.Width(), panel_.Height()}); }

 private:
  TurtlePanel& panel_;

 public:
  QImage shown;
};

TEST(TurtlePanelDisplay, HidingAndShowingTheSpriteShowAtOnce) {
  TurtlePanel panel(100, 100, DesktopPanelServices());
  PaintingDisplay display(panel);
  panel.SetDisplay(&display);
  display.PaintNow(PixelRect{0, 0, 100, 100});
  EXPECT_EQ(display.shown, RenderWithSprite(panel));
  // Long after the last paint, as after a pause of the script.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  panel.HideTurtle();
  EXPECT_EQ(display.shown, CompositeImage(panel)) << "the sprite is still shown";
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  panel.ShowTurtle();
  EXPECT_EQ(display.shown, RenderWithSprite(panel));
  panel.SetDisplay(nullptr);
}

TEST(TurtleSprite, EverySetHasItsFramesAndOutOfRangeSetsGiveTheTurtle) {
  struct Case {
    int set, frames;
  };
  const Case cases[] = {{1, 4}, {2, 10}, {3, 3}, {4, 6}, {5, 6}, {6, 2}, {7, 3}, {8, 2}, {9, 3}, {10, 2}};
  TurtlePanel panel(50, 50, DesktopPanelServices());
  EXPECT_EQ(panel.SpriteSet(), 9);
  for (const Case& c : cases) {
    panel.SetSpriteSet(c.set);
    EXPECT_EQ(panel.FrameCount(), c.frames) << "set " << c.set;
    EXPECT_NE(RenderWithSprite(panel), CompositeImage(panel)) << "set " << c.set;
  }
  panel.SetSpriteSet(11);
  EXPECT_EQ(panel.SpriteSet(), 1);
  EXPECT_EQ(panel.FrameCount(), 4);
  panel.SetSpriteSet(0);
  EXPECT_EQ(panel.FrameCount(), 0);
  EXPECT_EQ(RenderWithSprite(panel), CompositeImage(panel));
}

TEST(TurtleSprite, FramesAdvanceOnlyWhileVisibleAndCurrentFrameOnlyWithoutAnimation) {
  TurtlePanel panel(60, 60, DesktopPanelServices());
  panel.SetCurrentFrame(2);
  EXPECT_EQ(panel.CurrentFrame(), 0);  // animating: reads 0, writes ignored
  panel.SetAnimationInterval(0);
  panel.AdvanceFrame();
  EXPECT_EQ(panel.CurrentFrame(), 1);
  panel.HideTurtle();
  panel.AdvanceFrame();
  EXPECT_EQ(panel.CurrentFrame(), 1);
  panel.ShowTurtle();
  panel.AdvanceFrame();
  panel.AdvanceFrame();
  EXPECT_EQ(panel.CurrentFrame(), 0);  // three ladybug frames
  panel.SetCurrentFrame(2);
  const QImage third = RenderWithSprite(panel);
  EXPECT_EQ(panel.CurrentFrame(), 2);
  panel.SetCurrentFrame(3);
  EXPECT_EQ(panel.CurrentFrame(), 0);
  EXPECT_NE(RenderWithSprite(panel), third);
  panel.SetAnimationInterval(-5);
  EXPECT_EQ(panel.AnimationInterval(), 0);
  panel.SetAnimationInterval(86400001);
  EXPECT_EQ(panel.AnimationInterval(), 0);
}

TEST(TurtleText, RunsAlongTheHeadingFromTheTurtle) {
  struct Case {
    const char* name;
    double heading;
    bool wide;      // wider than high
    QPoint corner;  // the corner of the text box that lies at the turtle's pixel
  };
  const Case cases[] = {
      {"heading 90 writes left to right", 90, true, {100, 100}},
      {"heading 0 writes upward", 0, false, {100, 100}},
      {"heading 180 writes downward", 180, false, {100, 100}},
  };
  for (const Case& c : cases) {
    TurtlePanel panel(200, 200, DesktopPanelServices());
    panel.SetHeading(c.heading);
    panel.WriteText("WWWWWW");
    const QRect box = ChangedBox(CompositeImage(panel), kBackground);
    ASSERT_FALSE(box.isEmpty()) << c.name;
    EXPECT_EQ(box.width() > box.height(), c.wide) << c.name;
    EXPECT_LE((box.center() - c.corner).manhattanLength(), std::max(box.width(), box.height())) << c.name;
    EXPECT_EQ(ChangedBox(StrokeLayer(panel), kKeyPixel), box) << c.name;
  }
}

TEST(TurtleText, FarOffTheCanvasDrawsNothing) {
  TurtlePanel panel(200, 100, DesktopPanelServices());
  panel.SetDrawingMode(2);
  panel.PenUp();
  for (double x : {1e300, -1e300, 3e9, -3e9}) {
    panel.SetPosition(x, x);
    panel.WriteText("WWWWWW");
  }
  EXPECT_EQ(ChangedBox(CompositeImage(panel), kBackground), QRect());
}

TEST(TurtleText, ALongTextIsLaidOutOnlyAsFarAsTheCanvasReaches) {
  const QFontMetricsF metrics(QFont(QStringLiteral("WenQuanYi Micro Hei"), 16));
  const QString longText(2000000, QLatin1Char('W'));
  const QString cut = TextUpTo(longText, metrics, 300);
  EXPECT_LT(cut.size(), 2000);
  EXPECT_GT(metrics.horizontalAdvance(cut), 300);
  EXPECT_EQ(TextUpTo(QStringLiteral("WWW"), metrics, 0), QStringLiteral("WWW")) << "a short text is never measured";
  // What shows is the same as for a text just long enough to cross the canvas, whichever
  // way the text runs.
  for (double heading : {90.0, 30.0, 270.0}) {
    TurtlePanel whole(200, 100, DesktopPanelServices()), part(200, 100, DesktopPanelServices());
    for (TurtlePanel* panel : {&whole, &part}) {
      panel->SetHeading(heading);
      panel->SetPosition(heading == 270 ? 90 : -90, 0);
    }
    whole.WriteText(std::string(2000000, 'W'));
    part.WriteText(std::string(60, 'W'));
    EXPECT_EQ(CompositeImage(whole), CompositeImage(part)) << heading;
    EXPECT_NE(ChangedBox(CompositeImage(whole), kBackground), QRect()) << heading;
  }
}

TEST(TurtleText, EraserWritesInTheBackgroundColourAndTextSurvivesABackgroundChange) {
  TurtlePanel panel(200, 100, DesktopPanelServices());
  panel.SetHeading(90);
  panel.SetPenColor(255);
  panel.WriteText("Tavrel");
  const QRect box = ChangedBox(CompositeImage(panel), kBackground);
  panel.SetBackgroundColor(0x00FF00);
  EXPECT_EQ(ChangedBox(CompositeImage(panel), PixelOf(0x00FF00)), box);
  panel.SetEraser(true);
  panel.WriteText("Tavrel");
  EXPECT_EQ(ChangedBox(CompositeImage(panel), PixelOf(0x00FF00)), QRect());
}

TEST(TurtleRotation, TurnsClockwiseAndKeepsTheSizeOfUprightShapes) {
  PixelImage source(4, 2);
  source.Fill(qRgb(255, 255, 255));
  source.Row(0)[0] = qRgb(255, 0, 0);  // top-left corner
  const PixelImage same = RotateImage(source, 0, 0xFF000000);
  EXPECT_EQ(same, source);
  const PixelImage quarter = RotateImage(source, 90, 0xFF000000);
  ASSERT_EQ(QSize(quarter.Width(), quarter.Height()), QSize(2, 4));
  // Turned clockwise, the top-left corner goes to the top-right.
  EXPECT_EQ(quarter.At(1, 0), qRgb(255, 0, 0));
}

TEST(TurtleShapes, OutlineCircleHasAboutTwoSidesPerPixelOfRadiusAndHugeOnesFinish) {
  TurtlePanel panel(400, 400, DesktopPanelServices());
  panel.DrawEllipse(100, 50);
  const QRect box = ChangedBox(CompositeImage(panel), kBackground);
  EXPECT_EQ(box.width(), 201);
  EXPECT_EQ(box.height(), 101);
  const auto start = std::chrono::steady_clock::now();
  panel.DrawCircle(1e9);
  panel.FillCircle(1e9);
  panel.SetDrawingMode(2);
  panel.DrawEllipse(1e7, 1e7);
  panel.FillEllipse(1e300, 1e300);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(panel.GetPixelColor(199, 199), 0);
}

TEST(PictureFile, OnlyRegularFilesAreRead) {
  char folder[] = "/tmp/tavrel-picture-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string pipe = std::string(folder) + "/pipe.bmp";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  TurtlePanel panel(50, 50, DesktopPanelServices());
  // A read that waits for a writer is let go by opening the pipe's other end, and fails
  // the test.
  auto drawn = std::async(std::launch::async, [&] { return panel.LoadPictureFile(pipe, 0, 0, {}, {}, 0); });
  bool waited = false;
  while (drawn.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
    // The other end opens only while a reader is waiting on the pipe.
    int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      waited = true;
      close(fd);
    }
  }
  EXPECT_FALSE(waited);
  EXPECT_FALSE(drawn.get());
  std::string bytes;
  EXPECT_FALSE(ReadPictureFile(folder, bytes)) << "a folder";
  EXPECT_FALSE(ReadPictureFile("", bytes));
  unlink(pipe.c_str());
  rmdir(folder);
}

TEST(PictureDecoder, RefusesDamagedAndOversizedData) {
  // A PCX header announcing 65536 x 65536 pixels, and one cut off after its header.
  std::string header(128, '\0');
  header[0] = 0x0A;
  header[1] = 5;
  header[2] = 1;
  header[3] = 8;
  header[8] = header[9] = header[10] = header[11] = static_cast<char>(0xFF);
  header[65] = 1;
  header[66] = 0;
  header[67] = 1;
  EXPECT_TRUE(DecodePicture(header).isNull());
  header[8] = 9;
  header[9] = 0;
  header[10] = 4;
  header[11] = 0;
  header[66] = 10;
  header[67] = 0;
  const QImage cut = DecodePicture(header);
  ASSERT_FALSE(cut.isNull());
  EXPECT_EQ(cut.size(), QSize(10, 5));
  EXPECT_TRUE(DecodePicture("").isNull());
  EXPECT_TRUE(DecodePicture("BM").isNull());
  EXPECT_TRUE(DecodePicture(std::string("\0\0\1\0\0\0", 6)).isNull());  // icon with no image
  EXPECT_TRUE(DecodePicture("GIF87a").isNull());
  EXPECT_TRUE(DecodePicture(std::string("\xFF\xD8\xFF", 3)).isNull());
}

}  // namespace
}  // namespace tavrel
