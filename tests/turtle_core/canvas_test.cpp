// The turtle core on its own, as a program without Qt uses it: a canvas that does not fit in
// memory, and a panel given none of the program's services.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <new>
#include <string>

#include "tests/support/script_harness.h"
#include "turtle_core/turtle_panel.h"

namespace tavrel {
namespace {

// Returns the VmSize figure in KiB, the number after "VmSize:" (std::stol skips the spaces and
// stops at " kB"), or 0 when no such line is found.
long VirtualSizeKiB() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  return 0;
}

TEST(CanvasMemory, ACanvasThatDoesNotFitIsRefusedAndTheOldOneKeepsDrawing) {
  // The address-space limit is set in a child process, so the test runner itself keeps its own
  // limit.
  const testing::ChildOutcome child = testing::RunInChildProcess([] {
    // 256 MiB of address space to spare; a canvas of 12000 x 12000 needs 1.1 GiB.
    const rlim_t spare = (static_cast<rlim_t>(VirtualSizeKiB()) << 10) + (rlim_t{256} << 20);
    const rlimit limit{spare, spare};
    setrlimit(RLIMIT_AS, &limit);
    std::string result;
    try {
      // Expected to throw std::bad_alloc, which adds "refused"; the expected output fails if the
      // canvas was made.
      TurtlePanel huge(12000, 12000);
      result += "made ";
    } catch (const std::bad_alloc&) {
      result += "refused ";
    }
    TurtlePanel panel(100, 100);
    // Resize must report failure and leave the 100 x 100 canvas in place, which the later drawing
    // and size readout check.
    result += panel.Resize(12000, 12000) ? "resized " : "kept ";
    panel.SetPenColor(255);
    panel.Forward(20);
    return result + std::to_string(panel.Width()) + "x" + std::to_string(panel.Height()) + " " +
           std::to_string(panel.GetPixelColor(0, 10));
  });
  // A child that did not exit normally means the drawing reached a canvas that was never
  // allocated.
  EXPECT_TRUE(child.exited) << "the drawing met an image that was not there";
  EXPECT_EQ(child.output, "refused kept 100x100 255");
}

TEST(PanelWithoutServices, DrawsLinesShapesAndFillsAndLeavesOutSpriteTextAndPictures) {
  TurtlePanel panel(100, 100);
  EXPECT_EQ(panel.FrameCount(), 0);
  int left = 0, top = 0;
  EXPECT_TRUE(panel.TurnedSprite(left, top).Empty());
  EXPECT_EQ(panel.RenderWithSprite(), panel.CompositeImage());
  panel.WriteText("Tavrel");
  panel.SetBackgroundPicture("BM");
  EXPECT_FALSE(panel.LoadPictureData(std::string(64, 'x'), 0, 0, {}, {}, 0));
  EXPECT_EQ(panel.GetPixelColor(10, -10), 0xC06000) << "text or picture drawn without a service";

  panel.SetPenColor(255);
  panel.SetPenSize(5);
  panel.Forward(30);
  // Pen size 5 gives a half width of 2.5 about x = 0, so x = 2 is painted and x = 4 keeps the
  // colour the canvas was checked to have.
  EXPECT_EQ(panel.GetPixelColor(2, 15), 255) << "inside the wide line";
  EXPECT_EQ(panel.GetPixelColor(4, 15), 0xC06000) << "beyond its half width";
  panel.SetPenColor(0x00FF00);
  panel.FillCircle(5);
  EXPECT_EQ(panel.GetPixelColor(3, 30), 0x00FF00);
  panel.PenUp();
  // The pen is up, so this move draws nothing and the fill starts from (-30, -30).
  panel.SetPosition(-30, -30);
  panel.SetPenColor(0xFF0000);
  panel.FloodFill();
  EXPECT_EQ(panel.GetPixelColor(40, 40), 0xFF0000);
  EXPECT_EQ(panel.GetPixelColor(0, 15), 255) << "the fill went over the line";
}

}  // namespace
}  // namespace tavrel
