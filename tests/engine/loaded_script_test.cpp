// What a loaded script holds per line. A script may be millions of lines long (a file of
// line ends that a script wrote itself and then calls), so a line must cost a small multiple
// of its own text, plan included, or a script of a few megabytes fills the memory.
#include <gtest/gtest.h>

#include <malloc.h>
#include <memory>
#include <string>

// The address sanitizer's runtime keeps its own heap; GCC installs no header for its
// interface, so the one call needed is declared here.
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "engine/loaded_script.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

// The bytes the program's heap holds now.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// A line that runs once (most lines of a long script) keeps no plan; one that runs again
// (a loop, a script called again) keeps the plan it then gets.
TEST(LoadedScriptTest, ALineCostsASmallMultipleOfItsText) {
  PrepareEngine();
  struct Case {
    const char* name;
    std::string line;
    int runs;
    size_t maxBytesPerLine;  // the line's text with CR LF, its record, and a kept plan
  } cases[] = {
      {"empty line", "", 1, 32},
      {"empty line run again", "", 2, 32},
      {"comment", "// 画一个正方形", 1, 48},
      {"counting", "i=i+1", 1, 40},
      {"call with a text", "控台输出(\"第\" $ i $ \"行\")", 1, 64},
      {"counting run again", "i=i+1", 2, 1250},
  };
  constexpr int kLines = 20000;
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < kLines; ++i) text += c.line + "\r\n";
    const size_t before = HeapInUse();
    LoadedScript script(text);
    ASSERT_EQ(script.LineCount(), kLines) << c.name;
    std::unique_ptr<const CompiledLine> once;
    for (int run = 0; run < c.runs; ++run) {
      for (int line = 1; line <= kLines; ++line)
        if (script.Head(line) != LineHead::Comment) script.Compiled(line, once);
    }
    once.reset();
    const size_t perLine = (HeapInUse() - before) / kLines;
    EXPECT_LE(perLine, c.maxBytesPerLine) << c.name;
  }
}

}  // namespace
}  // namespace tavrel::testing
