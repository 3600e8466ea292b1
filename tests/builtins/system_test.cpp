/*
 * Tests the system built-ins by running script text through the shared harness: message and input
 * boxes, the selector, colour composition, the disk signature and sound-file checks.
 * SystemBuiltinsTest keeps the capturing host that PrepareEngine returns and reads the messages
 * and delays it recorded. The input-box test instead binds its own recording host for the length
 * of one scope. DiskSignatureTest builds a made-up device tree in a temporary folder and points
 * the signature sources at it, so each test decides which serials, removable flags, udev records
 * and machine id exist. The sound test writes wave and AIFF files byte by byte and checks which
 * ones playback accepts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "builtins/bindings.h"
#include "builtins/disk_signature.h"
#include "builtins/sound.h"
#include "engine/context.h"
#include "engine/paths.h"
#include "engine/registry.h"
#include "engine/run.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

// Records what the input box was asked, and answers from the queue as CapturingHost does.
class InputRecordingHost : public CapturingHost {
 public:
  // Records the arguments as the built-in passed them, after it has filled in the caption and
  // limited the mode, and only then lets the base class answer from its queue.
  bool InputBox(std::string_view prompt, std::string_view caption, std::string_view initial, int mode,
                std::string& entered) override {
    asked.push_back(std::string(prompt) + "|" + std::string(caption) + "|" + std::string(initial) + "|" +
                    std::to_string(mode));
    return CapturingHost::InputBox(prompt, caption, initial, mode, entered);
  }
  // One "prompt|caption|initial|mode" entry per call, in call order.
  std::vector<std::string> asked;
};

class SystemBuiltinsTest : public ::testing::Test {
 protected:
  // PrepareEngine resets the engine and returns the host it installed, so each test starts with
  // empty message and delay records.
  void SetUp() override { host_ = &PrepareEngine(); }
  CapturingHost* host_ = nullptr;
};

// ExpectRegisteredInOrder checks that these names stand next to each other in registry order.
TEST_F(SystemBuiltinsTest, RegistersTheGroupInOrderAfterComparisonAndLogic) {
  ExpectRegisteredInOrder({"信息框",   "输入框",       "运行",     "鸣叫",     "读配置项",    "写配置项",
                         "取配置节名", "取硬盘特征字", "选择",     "取颜色值", "播放音乐",    "停止播放",
                         "播放mp3",  "暂停播放mp3",  "继续播放mp3", "取mp3播放状态"});
  // The name is found whatever the case of its letters.
  EXPECT_EQ(Evaluate("取Mp3播放状态()"), "0");
}

// The low four bits pick the button set and 256 or 512 pick the second or third button; the answer
// is that button's number (OK 0, Cancel 1, Abort 2, Retry 3, Ignore 4, Yes 5, No 6). For example
// 4+256 is the Yes/No set with its second button, No, giving 6, and the text "260" is read as the
// same number.
TEST_F(SystemBuiltinsTest, MessageBoxAnswersWithTheDefaultButtonOfTheStyle) {
  // The runner's and the tests' hosts press the default button; the style's other parts
  // (icon 16 to 64, system-modal 4096) do not change which button that is.
  ExpectEvaluations({
      {"OK", "信息框(\"t\",0,\"c\")", "0"},
      {"no style", "信息框(\"t\")", "0"},
      {"OK and Cancel", "信息框(\"t\",1,\"c\")", "0"},
      {"second default is Cancel", "信息框(\"t\",1+256,\"c\")", "1"},
      {"Abort", "信息框(\"t\",2,\"c\")", "2"},
      {"Retry as second", "信息框(\"t\",2+256,\"c\")", "3"},
      {"Ignore as third", "信息框(\"t\",2+512,\"c\")", "4"},
      {"Yes", "信息框(\"t\",3,\"c\")", "5"},
      {"Cancel as third", "信息框(\"t\",3+512,\"c\")", "1"},
      {"No as second", "信息框(\"t\",4+256,\"c\")", "6"},
      {"icon and system-modal", "信息框(\"t\",4+32+256+4096,\"c\")", "6"},
      {"Retry and Cancel", "信息框(\"t\",5,\"c\")", "3"},
      {"third of two falls back to the first", "信息框(\"t\",4+512,\"c\")", "5"},
      {"style as text", "信息框(\"t\",\"260\",\"c\")", "6"},
  });
  // The host records each box as "caption|text|style", so the first evaluation, 信息框("t",0,"c"),
  // gives "c|t|0".
  ASSERT_FALSE(host_->messages.empty());
  EXPECT_EQ(host_->messages.front(), "c|t|0");
  // With only text and style given, the caption is left empty.
  RunScript("信息框(\"正文\",36)");
  EXPECT_EQ(host_->messages.back(), "|正文|36") << "an empty caption stays empty";
}

TEST_F(SystemBuiltinsTest, InputBoxAssignsTheEnteredTextOrNothing) {
  // The bindings point at the local host only while `bound` lives, so the inputs and records below
  // belong to this test alone.
  InputRecordingHost host;
  BuiltinBindings bindings;
  bindings.host = &host;
  BindingsScope bound(bindings);
  // Answers are taken in order: r1 gets "张三", r2 gets "12", and r3 and r4 find the queue empty.
  host.inputs = {"张三", "12"};
  // The fourth argument names the variable that receives the text, either a local (甲) or a global
  // (#乙).
  RunOutcome outcome = RunScript(Lines({
      "甲=\"旧\"",
      "#r1=输入框(\"名字\",\"标题\",\"初值\",甲)",
      "#a1=甲",
      "#r2=输入框(\"\",\"\",\"\",#乙,2)",
      "甲=\"旧\"",
      "#r3=输入框(\"p\",\"c\",\"i\",甲,9)",
      "#a3=甲",
      "#r4=输入框(\"p\",\"c\",\"i\",甲,-5)",
  }));
  ASSERT_EQ(outcome.lastError, "");
  EXPECT_EQ(GlobalTable().GetValue("#r1"), "1");
  EXPECT_EQ(GlobalTable().GetValue("#a1"), "张三");
  EXPECT_EQ(GlobalTable().GetValue("#r2"), "1");
  EXPECT_EQ(GlobalTable().GetValue("#乙"), "12");
  // The queue is empty now: the box is cancelled and the variable still assigned.
  EXPECT_EQ(GlobalTable().GetValue("#r3"), "0");
  // 甲 was "旧" before the call, so the empty value shows that a cancelled box overwrites the
  // variable.
  EXPECT_EQ(GlobalTable().GetValue("#a3"), "");
  EXPECT_EQ(GlobalTable().GetValue("#r4"), "0");
  // The mode is the fifth argument: it is 1 when left out and is held within 1 to 4.
  const std::vector<std::string> asked = {
      "名字|标题|初值|1",
      "|请输入：||2",  // an empty caption gives the standard title; mode 2 stays
      "p|c|i|4",       // modes above 4 count as 4
      "p|c|i|1",       // and below 1 as 1
  };
  EXPECT_EQ(host.asked, asked);
}

// The chosen argument is the one at position selector+2 of the call, so 0 picks the first
// alternative and -1 picks position 1, the selector itself. Positions outside the call give an
// empty text; 2147483647 is handled without overflowing into a small position.
TEST_F(SystemBuiltinsTest, ChoosesTheAlternativeAtTheSelectorPlusTwo) {
  ExpectEvaluations({
      {"first", "选择(0,\"a\",\"b\")", "a"},
      {"second", "选择(1,\"a\",\"b\")", "b"},
      {"beyond the arguments", "选择(5,\"a\",\"b\")", ""},
      {"minus one is the selector itself", "选择(-1,\"a\")", "-1"},
      {"below the first position", "选择(-2,\"a\")", ""},
      {"largest whole number does not wrap", "选择(2147483647,\"a\")", ""},
      {"selector as text", "选择(\"1abc\",\"a\",\"b\")", "b"},
      {"no alternatives", "选择(0)", ""},
  });
  // The alternative x is evaluated, so its value is chosen, not its name.
  RunScript(Lines({"x=\"值\"", "#r=选择(0,x)"}));
  EXPECT_EQ(GlobalTable().GetValue("#r"), "值") << "an alternative is read as a value";
}

// Each of red, green and blue is cut to a whole number and its low byte is kept, and the result is
// red + green*256 + blue*65536. For example 1.9, 2.9, 3.9 become 1, 2, 3, giving 1 + 512 + 196608
// = 197121; 256 keeps only its low byte, 0, and -1 keeps 255.
TEST_F(SystemBuiltinsTest, ComposesColourValuesFromTheLowBytes) {
  ExpectEvaluations({
      {"red", "取颜色值(255,0,0)", "255"},
      {"green", "取颜色值(0,255,0)", "65280"},
      {"blue", "取颜色值(0,0,255)", "16711680"},
      {"white", "取颜色值(255,255,255)", "16777215"},
      {"256 wraps to 0", "取颜色值(256,0,0)", "0"},
      {"negative takes the low byte", "取颜色值(-1,0,0)", "255"},
      {"fractions are cut", "取颜色值(1.9,2.9,3.9)", "197121"},
      {"missing arguments are 0", "取颜色值()", "0"},
  });
}

// Disk signatures from a made-up /sys tree.
class DiskSignatureTest : public ::testing::Test {
 protected:
  // An empty fileSystemPath leaves the file-system source out, and no machine-id file exists yet,
  // so a test reads only what it writes itself.
  void SetUp() override {
    root_ = folder_.path();
    sources_.blockDevices = root_ + "/block";
    sources_.udevData = root_ + "/udev";
    sources_.fileSystemPath = "";
    sources_.machineIdFile = root_ + "/machine-id";
    std::filesystem::create_directories(sources_.blockDevices);
    std::filesystem::create_directories(sources_.udevData);
  }
  // A block device entry pointing into the device tree, as /sys/block's links do.
  void AddDevice(const std::string& name, const std::string& under) {
    std::string device = root_ + "/devices/" + under + "/" + name;
    std::filesystem::create_directories(device + "/device");
    std::filesystem::create_symlink(device, sources_.blockDevices + "/" + name);
  }
  // The path is relative to the temporary folder, which is root_.
  void Write(const std::string& relative, const std::string& text) { folder_.Write(relative, text); }

  TemporaryFolder folder_;
  std::string root_;
  DiskSignatureSources sources_;
};

// loop0 lies under the virtual tree and is skipped, and sda is marked removable. sdb is marked
// fixed and is the first disk taken; its serial, read from device/serial, is hashed with the
// surrounding spaces and newline removed. sdc and the machine id are never reached.
TEST_F(DiskSignatureTest, HashesTheSerialOfTheFirstFixedDisk) {
  AddDevice("loop0", "virtual/block");
  AddDevice("sda", "pci0/usb1");
  AddDevice("sdb", "pci0/ata1");
  AddDevice("sdc", "pci0/ata2");
  Write("devices/virtual/block/loop0/serial", "LOOP\n");
  Write("devices/pci0/usb1/sda/removable", "1\n");
  Write("devices/pci0/usb1/sda/device/serial", "STICK\n");
  Write("devices/pci0/ata1/sdb/removable", "0\n");
  Write("devices/pci0/ata1/sdb/device/serial", "  WD-123  \n");
  Write("devices/pci0/ata2/sdc/device/serial", "OTHER\n");
  Write("machine-id", "abc\n");
  EXPECT_EQ(ReadDiskSignature(sources_), SignatureHash("WD-123"));
}

// The kernel serial is blank, so the device number in "dev" names the udev record b252:0. Of that
// record's serials, ID_SERIAL_SHORT is the one hashed.
TEST_F(DiskSignatureTest, AsksUdevWhenTheKernelShowsNoSerial) {
  AddDevice("vda", "pci0/virtio1");
  Write("devices/pci0/virtio1/vda/serial", "\n");
  Write("devices/pci0/virtio1/vda/dev", "252:0\n");
  Write("udev/b252:0", "S:disk/by-id/x\nE:ID_SERIAL=Vendor_Disk_XYZ\nE:ID_SERIAL_SHORT=XYZ\n");
  EXPECT_EQ(ReadDiskSignature(sources_), SignatureHash("XYZ"));
}

// With no disks at all, the trimmed machine id is hashed. Once a file-system path is given, its
// result takes precedence over the machine id, is non-zero, and repeats on a second read.
TEST_F(DiskSignatureTest, FallsBackToTheFileSystemThenTheMachineId) {
  Write("machine-id", "3d1219c7\n");
  EXPECT_EQ(ReadDiskSignature(sources_), SignatureHash("3d1219c7"));
  sources_.fileSystemPath = root_;
  int32_t fileSystem = ReadDiskSignature(sources_);
  EXPECT_NE(fileSystem, 0);
  EXPECT_NE(fileSystem, SignatureHash("3d1219c7"));
  EXPECT_EQ(ReadDiskSignature(sources_), fileSystem) << "stable";
}

// Neither disks, a file-system path nor a machine id are present here, so the result is 0.
TEST_F(DiskSignatureTest, IsZeroOnlyWhenNothingCanBeRead) {
  EXPECT_EQ(ReadDiskSignature(sources_), 0);
  // The hash itself is FNV-1a, kept so that a computer keeps its number across versions.
  EXPECT_EQ(SignatureHash("a"), static_cast<int32_t>(0xe40c292cu));
  // With no bytes to fold in, FNV-1a returns its starting value unchanged.
  EXPECT_EQ(SignatureHash(std::string_view()), static_cast<int32_t>(2166136261u));
}

// The signature is read twice on the machine that runs the test, and both reads must agree.
TEST_F(SystemBuiltinsTest, DiskSignatureIsAStableNumber) {
  std::string first = Evaluate("取硬盘特征字()");
  EXPECT_NE(first, "0");
  EXPECT_EQ(Evaluate("取硬盘特征字()"), first);
  EXPECT_TRUE(host_->delays.empty()) << "no retries when the first attempt succeeds";
}

// Sound files built byte by byte: a wave file with the given format chunk fields and extra
// chunks, and an AIFF file with the given channel count and extra chunks.
std::string Le(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}
// The same bytes in reverse order, most significant first, as AIFF stores its numbers.
std::string Be(uint32_t value, int bytes) {
  std::string out = Le(value, bytes);
  return std::string(out.rbegin(), out.rend());
}
// A chunk is its four-letter id, the body length in four bytes and the body, with no pad byte
// after an odd length.
std::string Chunk(std::string_view id, const std::string& body, bool bigEndian = false) {
  return std::string(id) + (bigEndian ? Be : Le)(static_cast<uint32_t>(body.size()), 4) + body;
}
// The format chunk holds the format code, the channel count, 8000 samples a second, 16000 bytes a
// second, two-byte frames and 16 bits a sample. Extra chunks go between it and an eight-byte data
// chunk.
std::string Wave(int format, int channels, const std::string& extra = "") {
  std::string fmt = Le(format, 2) + Le(channels, 2) + Le(8000, 4) + Le(16000, 4) + Le(2, 2) + Le(16, 2);
  std::string body = "WAVE" + Chunk("fmt ", fmt) + extra + Chunk("data", std::string(8, '\0'));
  return Chunk("RIFF", body);
}
// COMM holds the channel count, 4 frames, 16 bits a sample and a ten-byte sample-rate field, and
// extra chunks follow the sound data.
std::string Aiff(int channels, const std::string& extra = "") {
  std::string comm = Be(channels, 2) + Be(4, 4) + Be(16, 2) + std::string("\x40\x0B\xFA\0\0\0\0\0\0\0", 10);
  std::string body = "AIFF" + Chunk("COMM", comm, true) + Chunk("SSND", std::string(16, '\0'), true) + extra;
  return Chunk("FORM", body, true);
}

TEST(SoundFileTest, RefusesWaveAndAiffFilesWhoseChunksTheMixerCannotReadSafely) {
  // The last argument 0 keeps any driver already chosen in the environment, so SDL is given the
  // dummy driver only when none is set.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TemporaryFolder folder;
  // After 28 zero bytes the body holds a loop count of 1000 and one more zero field, then ends, so
  // it holds none of the 1000 loops it claims.
  const std::string samplerOf1000Loops = Chunk("smpl", std::string(28, '\0') + Le(1000, 4) + Le(0, 4));
  const struct {
    const char* what;
    std::string bytes;
    bool plays;
  } cases[] = {
      {"plain mono wave", Wave(1, 1), true},
      {"wave with a terminated INFO title", Wave(1, 1, Chunk("LIST", std::string("INFOINAM") + Le(4, 4) + std::string("abc\0", 4))), true},
      {"plain AIFF", Aiff(2), true},
      {"wave without channels", Wave(1, 0), false},
      {"wave with 256 channels, none in the mixer's byte", Wave(1, 256), false},
      {"float wave without channels", Wave(3, 0), false},
      {"sampler chunk counting more loops than it holds", Wave(1, 1, samplerOf1000Loops), false},
      {"list chunk shorter than its name", Wave(1, 1, Chunk("LIST", "IN")), false},
      {"INFO title without its terminating zero", Wave(1, 1, Chunk("LIST", std::string("INFOINAM") + Le(4, 4) + "abcd")), false},
      {"AIFF without channels", Aiff(0), false},
      {"AIFF name of the largest length", Aiff(1, "NAME" + Be(0xFFFFFFFFu, 4) + std::string(64, 'x')), false},
  };
  // Every case overwrites the same s.wav, so the AIFF cases play from a .wav name too. Playback is
  // stopped after each case so the next one starts alone.
  for (const auto& c : cases) {
    folder.Write("s.wav", c.bytes);
    EXPECT_EQ(PlaySoundFile(folder.path() + "/s.wav", false), c.plays) << c.what;
    StopSoundFile();
  }
  // The device is closed once, after all cases have run.
  CloseSoundDevice();
}

}  // namespace
}  // namespace tavrel::testing
