// tavrel-run --gif: the animation of a run, read back with giflib.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/encoding.h"
#include "tests/runner/runner_support.h"

namespace {

namespace fs = std::filesystem;

struct Animation {
  std::vector<QImage> frames;  // each as it shows, the frames before it included
  std::vector<int> delays;     // centiseconds
  uintmax_t bytes = 0;
};

// Plays the file frame by frame: every frame is drawn over the ones before it (its
// transparent pixels leave them), as the recorder writes them.
Animation ReadAnimation(const fs::path& path) {
  Animation animation;
  animation.bytes = fs::file_size(path);
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    ADD_FAILURE() << "cannot open " << path;
    return animation;
  }
  if (DGifSlurp(gif) == GIF_ERROR) {
    ADD_FAILURE() << "cannot read " << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return animation;
  }
  QImage screen(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
  screen.fill(Qt::black);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    EXPECT_NE(map, nullptr) << "frame " << i << " has no colours";
    if (!map) break;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index == control.TransparentColor) continue;
        const GifColorType& c = map->Colors[index];
        screen.setPixel(d.Left + x, d.Top + y, qRgb(c.Red, c.Green, c.Blue));
      }
    }
    animation.frames.push_back(screen.copy());
    animation.delays.push_back(control.DelayTime);
  }
  DGifCloseFile(gif, &error);
  return animation;
}

class GifTest : public ::testing::Test {
 protected:
  int Run(const std::string& utf8Script, const std::string& options) { return folder_.Run(utf8Script, options); }

  tavrel::testing::RunnerFolder folder_;
};

constexpr QRgb kBackground = qRgb(0x00, 0x60, 0xC0);  // the panel's background 0xC06000

TEST_F(GifTest, FramesFollowTheDrawingAndEndOnTheFinishedCanvas) {
  // Each segment comes 100 ms after the one before, long after the repaint throttle, so
  // each is a frame of its own: the canvas before the run, five segments and the sprite
  // hidden.
  const std::string script =
      "画笔颜色(65280)\n"
      "i=0\n"
      "循环(i<5)\n"
      "前进(40)\n"
      "延迟(100)\n"
      "i=i+1\n"
      "循环尾()\n"
      "隐藏瓢虫()\n";
  const fs::path gif = folder_.path() / "run.gif";
  const fs::path png = folder_.path() / "run.png";
  ASSERT_EQ(Run(script, "--canvas 200x480 --gif '" + gif.string() + "' --save '" + png.string() + "'"), 0);
  const Animation animation = ReadAnimation(gif);
  ASSERT_EQ(animation.frames.size(), 7u);

  // The first frame: the empty canvas with the sprite at home.
  const QImage& first = animation.frames.front();
  EXPECT_EQ(first.size(), QSize(200, 480));
  EXPECT_EQ(first.pixel(5, 5), kBackground);
  int spritePixels = 0;
  for (int y = 230; y < 250; ++y)
    for (int x = 90; x < 110; ++x) spritePixels += first.pixel(x, y) != kBackground;
  EXPECT_GT(spritePixels, 0) << "the sprite stands at home";
  // The last frame: the canvas as saved, every pixel.
  const QImage saved = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(animation.frames.back(), saved);
  // One segment more in each frame: the line grows up from the centre. The pixels looked
  // at lie 38 pixels from where the sprite then stands.
  const QRgb pen = qRgb(0, 255, 0);
  for (int segment = 1; segment <= 5; ++segment) {
    const QImage& frame = animation.frames[static_cast<size_t>(segment)];
    const int segmentStart = 240 - 40 * (segment - 1);
    EXPECT_EQ(frame.pixel(100, segmentStart - 2), pen) << "segment " << segment;
    if (segment < 5) {
      EXPECT_EQ(frame.pixel(100, segmentStart - 78), kBackground) << "segment " << segment;
    }
  }
  // Frames last as long as the script waited between them; the last one stays longer.
  for (size_t i = 2; i + 1 < animation.delays.size(); ++i) {
    EXPECT_GE(animation.delays[i], 9) << "frame " << i;
    EXPECT_LE(animation.delays[i], 30) << "frame " << i;
  }
  EXPECT_EQ(animation.delays.back(), 300);
}

TEST_F(GifTest, ExampleScriptKeepsItsDrawing) {
  const fs::path example = fs::path(TAVREL_SOURCE_DIR) / "data/examples/彩色螺旋.txt";
  const fs::path gif = folder_.path() / "spiral.gif";
  const fs::path png = folder_.path() / "spiral.png";
  ASSERT_EQ(Run(tavrel::testing::ReadText(example), "--gif '" + gif.string() + "' --save '" + png.string() + "'"), 0);
  const Animation animation = ReadAnimation(gif);
  ASSERT_GE(animation.frames.size(), 2u);
  EXPECT_EQ(animation.frames.front().pixel(5, 5), kBackground);
  // The spiral's own background is black; the last frame is the saved drawing wherever
  // the sprite does not stand.
  const QImage saved = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
  const QImage& last = animation.frames.back();
  ASSERT_EQ(last.size(), saved.size());
  int differing = 0;
  for (int y = 0; y < saved.height(); ++y)
    for (int x = 0; x < saved.width(); ++x) differing += last.pixel(x, y) != saved.pixel(x, y);
  EXPECT_LT(differing, 64 * 64) << "more than a sprite differs";
  EXPECT_EQ(animation.delays.back(), 300);
}

// At full speed the whole spiral is drawn in a few milliseconds; the animation still shows
// it grow, frame by frame, over a few seconds, and then holds the finished drawing.
TEST_F(GifTest, FullSpeedRunShowsTheDrawingGrow) {
  const fs::path example = fs::path(TAVREL_SOURCE_DIR) / "data/examples/彩色螺旋.txt";
  const fs::path gif = folder_.path() / "spiral.gif";
  ASSERT_EQ(Run(tavrel::testing::ReadText(example), "--gif '" + gif.string() + "'"), 0);
  const Animation animation = ReadAnimation(gif);
  ASSERT_GE(animation.frames.size(), 30u);
  // The spiral's pixels (neither the blue of the start nor its black background) grow
  // from frame to frame: never fewer, and more in most frames.
  auto spiralPixels = [](const QImage& frame) {
    int count = 0;
    for (int y = 0; y < frame.height(); y += 2)
      for (int x = 0; x < frame.width(); x += 2) count += frame.pixel(x, y) != kBackground && qGray(frame.pixel(x, y)) > 0;
    return count;
  };
  int grew = 0;
  int before = spiralPixels(animation.frames[1]);
  for (size_t i = 2; i < animation.frames.size(); ++i) {
    const int now = spiralPixels(animation.frames[i]);
    grew += now > before;
    before = now;
  }
  EXPECT_GE(grew, 25) << "of " << animation.frames.size() << " frames";
  int drawingCentiseconds = 0;
  for (size_t i = 0; i + 1 < animation.delays.size(); ++i) drawingCentiseconds += animation.delays[i];
  EXPECT_GE(drawingCentiseconds, 100);
  EXPECT_LE(drawingCentiseconds, 1000);
  EXPECT_EQ(animation.delays.back(), 300);
  // Each frame holds only what changed: far less than a whole canvas of pixels.
  EXPECT_LT(animation.bytes, 200u * 1024);
}

// The animation takes the place of an older one only once it is whole: a run killed
// before its end leaves the old file as it was, and a named pipe at the path is replaced,
// never opened (which would wait for a reader).
TEST_F(GifTest, FileIsReplacedOnlyWhenWhole) {
  const fs::path gif = folder_.path() / "old.gif";
  {
    std::ofstream old(gif, std::ios::binary);
    old << "the old animation";
  }
  const fs::path endless = folder_.path() / "endless.txt";
  std::ofstream(endless, std::ios::binary) << tavrel::Utf8ToGbk("循环(1==1)\n前进(1)\n右转(1)\n循环尾()\n");
  const std::string killed = "timeout -s KILL 1 '" + std::string(TAVREL_RUNNER) + "' --gif '" + gif.string() + "' '" +
                             endless.string() + "' > /dev/null 2>&1";
  const int status = std::system(killed.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 137) << "the run was not killed";
  EXPECT_EQ(tavrel::testing::ReadText(gif), "the old animation");

  // What the killed run wrote stays in its temporary file; a finished run leaves none.
  auto temporaryFiles = [this] {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path()))
      count += entry.path().filename().string().rfind(".tavrel-", 0) == 0;
    return count;
  };
  const int leftByTheKilledRun = temporaryFiles();

  const fs::path pipe = folder_.path() / "pipe.gif";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(Run("前进(10)\n", "--gif '" + pipe.string() + "'"), 0);
  EXPECT_TRUE(fs::is_regular_file(pipe));
  EXPECT_GE(ReadAnimation(pipe).frames.size(), 2u);
  EXPECT_EQ(temporaryFiles(), leftByTheKilledRun);
}

TEST_F(GifTest, TenThousandSegmentsStayWithinAFewMegabytes) {
  const fs::path gif = folder_.path() / "bench.gif";
  ASSERT_EQ(Run(tavrel::testing::ReadText(fs::path(TAVREL_SOURCE_DIR) / "bench/turtle_spiral.txt"), "--gif '" + gif.string() + "'"), 0);
  EXPECT_LT(fs::file_size(gif), 4u * 1024 * 1024);
}

TEST_F(GifTest, FileIsReadableByOthersAsTheUmaskAllows) {
  const fs::path gif = folder_.path() / "shared.gif";
  const mode_t previous = umask(022);
  const int status = Run("前进(10)\n", "--gif '" + gif.string() + "'");
  umask(previous);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(fs::status(gif).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(GifTest, UnwritableFileIsReported) {
  EXPECT_EQ(Run("前进(10)\n", "--gif '" + (folder_.path() / "no/such/folder.gif").string() + "'"), 2);
}

}  // namespace
