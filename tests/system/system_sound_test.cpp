/*
 * Checks the sound builtins against a real SDL device running on the dummy driver. The suite
 * chooses the driver and closes the device, so the first call opens it with that driver. Each test
 * gets a fresh engine, and TearDown stops both the sound file and the MP3 player so no test
 * inherits playback. The tests compare what scripts return (播放音乐 gives "1" or "0", and 取MP3播放状态
 * gives "0", "1" or "-1") with SoundFileIsPlaying. They cover looping, pausing, replacement,
 * failure on bad files, and running without any device.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "builtins/sound.h"
#include "engine/context.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

// The sound tests play through SDL's dummy driver: it consumes samples at the pace of a
// real device, so playback starts, runs and ends as it would, without a sound card and
// without noise.
class SoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The variable must be set before CloseSoundDevice; the device opens again only on the next
    // sound call, and only then reads it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CloseSoundDevice();
  }
  // Closing at the end makes the next suite open the device with its own driver setting.
  static void TearDownTestSuite() { CloseSoundDevice(); }
  void SetUp() override { PrepareEngine(); }
  void TearDown() override {
    // Playing an MP3 with an empty name replaces any player with none, as
    // Mp3PlayerIsReplacedByTheNextOne shows, so the next test starts at state "0".
    RunScript("停止播放()\n播放MP3(\"\")");
  }

  static std::string Fixture(const char* name) { return std::string(TAVREL_SOUND_FIXTURES) + "/" + name; }

  // The tests read "0" as no player or a finished one, "1" as playing, and "-1" as paused.
  static std::string Mp3State() { return Evaluate("取MP3播放状态()"); }

  template <typename F>
  static bool Eventually(F&& condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is polled every 20 ms until it holds or the limit passes.
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
};

TEST_F(SoundTest, PlaysWaveAndMidiFilesUntilStopped) {
  // Both loop, so that a slow machine cannot let them end before they are looked at.
  EXPECT_EQ(Evaluate("播放音乐(\"" + Fixture("tone.wav") + "\",1)"), "1");
  EXPECT_TRUE(SoundFileIsPlaying());
  // Starting a second file while the first still loops must also leave a sound playing.
  EXPECT_EQ(Evaluate("播放音乐(\"" + Fixture("tune.mid") + "\",1)"), "1");
  EXPECT_TRUE(SoundFileIsPlaying());
  // 停止播放 returns an empty value and ends the sound file at once.
  EXPECT_EQ(Evaluate("停止播放()"), "");
  EXPECT_FALSE(SoundFileIsPlaying());
}

TEST_F(SoundTest, LoopsOnlyWhenAsked) {
  // The tone lasts 0.4 s.
  EXPECT_EQ(Evaluate("播放音乐(\"" + Fixture("tone.wav") + "\",1)"), "1");
  // 1200 ms is three lengths of the 0.4 s tone, so only looping can keep it playing this long.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_TRUE(SoundFileIsPlaying()) << "looping";
  // The text "true" as the second argument is expected to play the tone once, not to loop.
  EXPECT_EQ(Evaluate("播放音乐(\"" + Fixture("tone.wav") + "\",\"true\")"), "1");
  EXPECT_TRUE(Eventually([] { return !SoundFileIsPlaying(); }, std::chrono::seconds(5))) << "played once";
}

TEST_F(SoundTest, ReportsFilesThatCannotBePlayed) {
  TemporaryFolder folder;
  folder.Write("text.wav", "this is no sound");
  // A looping tone is started first, so each failing call below must also end it.
  EXPECT_EQ(Evaluate("播放音乐(\"" + Fixture("tone.wav") + "\",1)"), "1");
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"no name", ""},
      {"missing file", folder.path() + "/missing.wav"},
      {"not a sound", folder.path() + "/text.wav"},
      {"a folder", folder.path()},
  };
  // Every case must answer "0": no name, a missing file, a file that is not sound, and a folder.
  for (const auto& c : cases) EXPECT_EQ(Evaluate("播放音乐(\"" + c.file + "\",1)"), "0") << c.name;
  EXPECT_FALSE(SoundFileIsPlaying()) << "another 播放音乐 ends the sound before, even when it fails";
}

TEST_F(SoundTest, Mp3PlayerPlaysPausesResumesAndFinishes) {
  // Before any 播放MP3, pausing and resuming change nothing.
  EXPECT_EQ(Mp3State(), "0") << "no player";
  RunScript("暂停播放MP3()\n继续播放MP3()");
  EXPECT_EQ(Mp3State(), "0");

  // 播放MP3 returns an empty value; the second argument is 3 here.
  EXPECT_EQ(Evaluate("播放MP3(\"" + Fixture("tone.mp3") + "\",3)"), "");
  EXPECT_EQ(Mp3State(), "1");
  RunScript("继续播放MP3()");
  EXPECT_EQ(Mp3State(), "1") << "resuming acts only on a paused player";
  RunScript("暂停播放MP3()");
  EXPECT_EQ(Mp3State(), "-1");
  // A paused player stays paused however long it waits; the tone lasts 1.5 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(1800));
  // A second pause leaves the player paused rather than toggling it back to playing.
  RunScript("暂停播放MP3()");
  EXPECT_EQ(Mp3State(), "-1");
  RunScript("继续播放MP3()");
  EXPECT_EQ(Mp3State(), "1");
  // Once resumed, the 1.5 s tone must end by itself within 6 s, which shows that it played only
  // once.
  EXPECT_TRUE(Eventually([] { return Mp3State() == "0"; }, std::chrono::seconds(6))) << "played once to the end";
  RunScript("暂停播放MP3()\n继续播放MP3()");
  EXPECT_EQ(Mp3State(), "0") << "a finished player neither pauses nor resumes";
}

TEST_F(SoundTest, Mp3PlayerIsReplacedByTheNextOne) {
  TemporaryFolder folder;
  folder.Write("text.mp3", "this is no sound, only a few words of text");
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"no name", ""},
      {"missing file", folder.path() + "/missing.mp3"},
      {"not a sound", folder.path() + "/text.mp3"},
  };
  // For each case, a playing tone is started, and then the bad name must replace it and leave no
  // player.
  for (const auto& c : cases) {
    RunScript("播放MP3(\"" + Fixture("tone.mp3") + "\")");
    ASSERT_EQ(Mp3State(), "1");
    RunScript("播放MP3(\"" + c.file + "\")");
    EXPECT_EQ(Mp3State(), "0") << c.name;
  }
}

TEST_F(SoundTest, SoundFileAndMp3PlayAtOnce) {
  // The MIDI file loops, so it is still playing when both are checked.
  EXPECT_EQ(Evaluate("播放音乐(\"" + Fixture("tune.mid") + "\",1)"), "1");
  RunScript("播放MP3(\"" + Fixture("tone.mp3") + "\")");
  EXPECT_TRUE(SoundFileIsPlaying());
  EXPECT_EQ(Mp3State(), "1");
  RunScript("停止播放()");
  EXPECT_EQ(Mp3State(), "1") << "停止播放 leaves the MP3 player alone";
}

TEST_F(SoundTest, WithoutADeviceEveryCallAnswersAtOnce) {
  // An unknown driver makes opening the device fail. Every call must then answer "0" or state "0"
  // without waiting.
  setenv("SDL_AUDIODRIVER", "tavrel-no-such-driver", 1);
  CloseSoundDevice();
  EXPECT_EQ(Evaluate("播放音乐(\"" + Fixture("tone.wav") + "\")"), "0");
  RunScript("播放MP3(\"" + Fixture("tone.mp3") + "\")\n暂停播放MP3()\n继续播放MP3()\n停止播放()");
  EXPECT_EQ(Mp3State(), "0");
  EXPECT_EQ(Evaluate("播放音乐(\"" + Fixture("tune.mid") + "\")"), "0");
  // The dummy driver is restored before the final check, so the device opens on the next call and
  // the later tests find it working.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  CloseSoundDevice();
  EXPECT_EQ(Evaluate("播放音乐(\"" + Fixture("tone.wav") + "\")"), "1") << "the device opens again";
}

}  // namespace
}  // namespace tavrel::testing
