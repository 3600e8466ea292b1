// Plays each kind of sound through SDL's disk driver, which writes the mixed samples to a
// file, and checks that they are not silence: the sound really reaches the device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "builtins/sound.h"
#include "engine/paths.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

class SoundOnDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngine();
    samples_ = folder_.path() + "/samples.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", samples_.c_str(), 1);
    CloseSoundDevice();  // the next call opens the device with these settings
  }

  static std::string Fixture(const char* name) { return std::string(TAVREL_SOUND_FIXTURES) + "/" + name; }

  // Lets the sound play for a while, closes the device so that the file is complete, and
  // counts the loud samples in it (signed 16-bit, the device's format). With `tail_bytes`,
  // only the last bytes written count.
  size_t LoudSamplesAfter(std::chrono::milliseconds playing, size_t tail_bytes = SIZE_MAX) {
    std::this_thread::sleep_for(playing);
    CloseSoundDevice();
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(samples_, bytes));
    size_t from = bytes.size() > tail_bytes ? (bytes.size() - tail_bytes) & ~size_t{1} : 0;
    size_t loud = 0;
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
      int16_t sample;
      std::memcpy(&sample, bytes.data() + i, sizeof sample);
      if (sample > 1000 || sample < -1000) ++loud;
    }
    return loud;
  }

  TemporaryFolder folder_;
  std::string samples_;
};

TEST_F(SoundOnDiskTest, WaveFileIsHeard) {
  ASSERT_EQ(Evaluate("播放音乐(\"" + Fixture("tone.wav") + "\")"), "1");
  EXPECT_GT(LoudSamplesAfter(std::chrono::milliseconds(700)), 5000u);
}

TEST_F(SoundOnDiskTest, MidiFileIsHeard) {
  ASSERT_EQ(Evaluate("播放音乐(\"" + Fixture("tune.mid") + "\")"), "1");
  EXPECT_GT(LoudSamplesAfter(std::chrono::milliseconds(900)), 5000u);
}

TEST_F(SoundOnDiskTest, Mp3IsHeard) {
  RunScript("播放MP3(\"" + Fixture("tone.mp3") + "\")");
  ASSERT_EQ(Evaluate("取MP3播放状态()"), "1");
  EXPECT_GT(LoudSamplesAfter(std::chrono::milliseconds(700)), 5000u);
}

// The mixer may already have mixed one buffer of the tone when the stop arrives, so only what
// the device wrote well after the stop must be silent: the last 100 ms (44.1 kHz stereo) of
// half a second. The tone loops, so only the stop can silence it.
TEST_F(SoundOnDiskTest, StoppedSoundIsSilence) {
  ASSERT_EQ(Evaluate("播放音乐(\"" + Fixture("tone.wav") + "\", 1)"), "1");
  RunScript("停止播放()");
  EXPECT_EQ(LoudSamplesAfter(std::chrono::milliseconds(500), 44100 * 2 * 2 / 10), 0u);
}

}  // namespace
}  // namespace tavrel::testing
