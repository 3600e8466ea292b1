// Pictures whose header declares more than the canvas takes, and files larger than any
// picture: refused from the header, or before reading, at the cost of a few megabytes. Each
// case runs in a child process whose address space is limited to 1 GiB more than it has,
// and reports how far its memory grew.
#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/support/script_harness.h"
#include "turtle/desktop_services.h"
#include "turtle/picture_decoder.h"
#include "turtle_core/turtle_panel.h"

namespace tavrel {
namespace {

void PutWord(std::string& b, size_t at, uint32_t value, int bytes, bool bigEndian = false) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
    b[at + static_cast<size_t>(i)] = static_cast<char>((value >> shift) & 0xFF);
  }
}

// A PCX of 1 x 65535 pixels whose four planes of 8192 bytes a line declare 2 GiB of data.
std::string LongLinesPcx() {
  std::string b(128, '\0');
  b[0] = 0x0A, b[1] = 5, b[2] = 1, b[3] = 8;
  PutWord(b, 10, 65534, 2);
  b[65] = 4;
  PutWord(b, 66, 8192, 2);
  return b + std::string(16, '\xC1');
}

std::string Pcx(uint32_t width, uint32_t height) {
  std::string b(128, '\0');
  b[0] = 0x0A, b[1] = 5, b[2] = 1, b[3] = 8;
  PutWord(b, 8, width - 1, 2);
  PutWord(b, 10, height - 1, 2);
  b[65] = 1;
  PutWord(b, 66, width, 2);
  return b;
}

// The 40-byte info header of a BMP (also the start of an icon's bitmap).
std::string InfoHeader(int32_t width, int32_t height) {
  std::string b(40, '\0');
  PutWord(b, 0, 40, 4);
  PutWord(b, 4, static_cast<uint32_t>(width), 4);
  PutWord(b, 8, static_cast<uint32_t>(height), 4);
  PutWord(b, 12, 1, 2);
  PutWord(b, 14, 32, 2);
  return b;
}

std::string Bmp(int32_t width, int32_t height) {
  std::string b = "BM" + std::string(12, '\0') + InfoHeader(width, height) + std::string(64, '\xFF');
  PutWord(b, 10, 54, 4);
  return b;
}

std::string Gif(uint32_t screenWidth, uint32_t screenHeight, uint32_t width, uint32_t height) {
  std::string b = "GIF89a" + std::string(7, '\0') + "\x2C" + std::string(9, '\0') + std::string("\x02\x02\x44\x01\x00\x3B", 6);
  PutWord(b, 6, screenWidth, 2);
  PutWord(b, 8, screenHeight, 2);
  PutWord(b, 18, width, 2);
  PutWord(b, 20, height, 2);
  return b;
}

std::string Jpeg(uint32_t width, uint32_t height) {
  std::string b("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x0B\x08\x00\x00\x00\x00\x01\x01\x11\x00\xFF\xD9", 23);
  PutWord(b, 13, height, 2, true);
  PutWord(b, 15, width, 2, true);
  return b;
}

// An icon (type 1) or cursor (type 2) whose directory says 16 x 16 and whose image says
// otherwise.
std::string Icon(int type, const std::string& image) {
  std::string b(22, '\0');
  b[2] = static_cast<char>(type);
  b[4] = 1;
  b[6] = b[7] = 16;
  PutWord(b, 14, static_cast<uint32_t>(image.size()), 4);
  PutWord(b, 18, 22, 4);
  return b + image;
}

std::string PngHeader(uint32_t width, uint32_t height) {
  std::string b("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16);
  b += std::string(13, '\0');
  PutWord(b, 16, width, 4, true);
  PutWord(b, 20, height, 4, true);
  b[24] = 8, b[25] = 6;
  return b + std::string(4, '\0');
}

long StatusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return 0;
}

struct Outcome {
  bool finished = false;
  bool refused = false;
  long grewMiB = 0;
};

// Runs work() in a child with 1 GiB of address space to spare; work answers whether the
// picture was refused.
template <typename F>
Outcome InChild(F work) {
  const testing::ChildOutcome child = testing::RunInChildProcess([&] {
    const rlim_t spare = (static_cast<rlim_t>(StatusKiB("VmSize:")) << 10) + (rlim_t{1} << 30);
    const rlimit limit{spare, spare};
    setrlimit(RLIMIT_AS, &limit);
    const long before = StatusKiB("VmRSS:");
    const bool refused = work();
    return std::string(refused ? "refused " : "decoded ") + std::to_string((StatusKiB("VmHWM:") - before) / 1024);
  });
  Outcome outcome;
  outcome.finished = child.exited && child.output.size() > 8;
  outcome.refused = child.output.rfind("refused ", 0) == 0;
  if (outcome.finished) outcome.grewMiB = std::stol(child.output.substr(8));
  return outcome;
}

TEST(PictureLimits, DeclaredSizesBeyondThePixelLimitAreRefusedFromTheHeader) {
  // Within the pixel limit, but lines of 32 KiB for one pixel: decoded line by line, the
  // padding that the header declares costs nothing.
  const Outcome lines = InChild([] { return DecodePicture(LongLinesPcx()).size() != QSize(1, 65535); });
  EXPECT_TRUE(lines.finished) << "the PCX decoder ran out of its address space";
  EXPECT_FALSE(lines.refused);
  EXPECT_LT(lines.grewMiB, 32);

  const struct {
    const char* name;
    std::string bytes;
  } bombs[] = {
      {"PCX of 65535 x 65535", Pcx(65535, 65535)},
      {"BMP of 30000 x 30000", Bmp(30000, 30000)},
      {"BMP of 30000 x 30000 stored top down", Bmp(30000, -30000)},
      {"GIF screen of 65535 x 65535", Gif(65535, 65535, 1, 1)},
      {"GIF image of 65535 x 65535 on a small screen", Gif(1, 1, 65535, 65535)},
      {"JPEG frame of 65535 x 65535", Jpeg(65535, 65535)},
      {"icon whose bitmap is 30000 x 30000", Icon(1, InfoHeader(30000, 60000) + std::string(64, '\0'))},
      {"cursor whose bitmap is 30000 x 30000", Icon(2, InfoHeader(30000, 60000) + std::string(64, '\0'))},
      {"icon holding a PNG of 30000 x 30000", Icon(1, PngHeader(30000, 30000))},
  };
  for (const auto& bomb : bombs) {
    const Outcome outcome = InChild([&] { return DecodePicture(bomb.bytes).isNull(); });
    EXPECT_TRUE(outcome.finished) << bomb.name << ": the decoder ran out of its address space";
    EXPECT_TRUE(outcome.refused) << bomb.name;
    EXPECT_LT(outcome.grewMiB, 32) << bomb.name;
  }
  // Within the limit a picture still decodes: the rest of a PCX cut short is black.
  const QImage small = DecodePicture(Pcx(300, 200));
  ASSERT_EQ(small.size(), QSize(300, 200));
  EXPECT_EQ(small.pixel(299, 199), qRgb(0, 0, 0));
}

// A file of 2 GiB and more is no picture that the canvas takes; it is refused before a
// byte of it is read (Qt's readers take lengths below 2 GiB only).
TEST(PictureLimits, FilesLargerThanAnyPictureAreNotRead) {
  char folder[] = "/tmp/tavrel-picture-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/huge.gif";
  {
    std::ofstream out(path, std::ios::binary);
    out << Gif(16, 16, 16, 16);
  }
  ASSERT_EQ(truncate(path.c_str(), (off_t{1} << 31) + 1), 0);
  TurtlePanel panel(50, 50, DesktopPanelServices());
  const Outcome outcome = InChild([&] { return !panel.LoadPictureFile(path, 0, 0, {}, {}, 0); });
  EXPECT_TRUE(outcome.finished) << "the read ran out of the address space";
  EXPECT_TRUE(outcome.refused);
  EXPECT_LT(outcome.grewMiB, 32);
  unlink(path.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace tavrel
