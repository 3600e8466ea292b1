/*
 * Checks the pinyin table and the built-ins built on it. The table tests walk every two-byte cell
 * of the hanzi range and check the readings HanziReadings returns, each a pair of an initial code
 * and a final code. CapitalInitials and CodeSpellsText are also called directly. The script
 * built-ins for reading counts, syllables, sound comparison and typed codes are evaluated in an
 * engine that SetUp prepares anew for each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "builtins/pinyin.h"
#include "engine/encoding.h"
#include "engine/registry.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

class PinyinTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareEngine(); }
};

// Each cell is checked two ways. Its text must convert to "?" exactly when it is one of the empty
// cells of lead 0xD7 from trail 0xFA on. Its readings must be valid and distinct pairs.
TEST(PinyinTable, CoversEveryGb2312Hanzi) {
  int hanzi = 0;
  int withoutReading = 0;
  for (int lead = kHanziLeadFirst; lead <= kHanziLeadLast; ++lead) {
    for (int trail = kHanziTrailFirst; trail <= kHanziTrailLast; ++trail) {
      const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
      const bool emptyCell = lead == 0xD7 && trail >= 0xFA;
      // Every cell outside the five empty ones holds a character of the code page.
      EXPECT_EQ(GbkToUtf8(character) == "?", emptyCell) << std::hex << lead << trail;
      auto readings = HanziReadings(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      if (emptyCell) {
        EXPECT_TRUE(readings.empty());
        continue;
      }
      ++hanzi;
      if (readings.empty()) ++withoutReading;
      for (size_t i = 0; i < readings.size(); ++i) {
        const SyllableCode r = readings[i];
        // A final 24 to 55; a syllable without initial only with a final that stands alone.
        EXPECT_TRUE(r.final_ >= 24 && r.final_ <= 55) << std::hex << lead << trail;
        EXPECT_TRUE(r.initial <= 23 && (r.initial != 0 || r.final_ <= 35)) << std::hex << lead << trail;
        // Each reading is compared with every earlier one, so a duplicate pair anywhere in a
        // character's list fails.
        for (size_t j = 0; j < i; ++j)
          EXPECT_FALSE(readings[j].initial == r.initial && readings[j].final_ == r.final_) << "repeated reading";
      }
    }
  }
  // 6763 counts every non-empty cell, so a change to the lead or trail limits changes this count.
  EXPECT_EQ(hanzi, 6763);
  // Only 嗯 (n, ng) has no reading that fits the pieces.
  EXPECT_EQ(withoutReading, 1);
  EXPECT_TRUE(HanziReadings(0xE0, 0xC5).empty());  // 嗯
  EXPECT_TRUE(HanziReadings(0xA3, 0xA1).empty());  // a full-width sign is no hanzi
}

// Letters keep their place and are raised to capitals, so x gives X. Signs such as _ and the
// parentheses are dropped, and 嗯, having no reading, adds nothing.
TEST(PinyinTable, CapitalInitials) {
  EXPECT_EQ(CapitalInitials("取文本长度"), "QWBZD");  // 长 reads zhang first
  EXPECT_EQ(CapitalInitials("播放MP3"), "BFMP3");
  EXPECT_EQ(CapitalInitials("置x_坐标(嗯)"), "ZXZB");
  EXPECT_EQ(CapitalInitials(""), "");
}

// Only the first character is looked up, so "a中" has no readings. A reading number of zero, a
// negative one or an empty text means the first reading, and a number past the count gives an
// empty text.
TEST_F(PinyinTest, ReadingsOfTheFirstCharacter) {
  ExpectEvaluations({
      {"one reading", "取发音数目(\"中国\")", "1"},
      {"two readings", "取发音数目(\"行\")", "2"},
      {"three readings", "取发音数目(\"参\")", "3"},
      {"no hanzi", "取发音数目(\"a中\")", "0"},
      {"full-width sign", "取发音数目(\"，\")", "0"},
      {"empty", "取发音数目(\"\")", "0"},
      {"hanzi without reading", "取发音数目(\"嗯\")", "0"},
      {"first character only", "取拼音(\"中国\")", "zhong"},
      {"second reading", "取拼音(\"行\",2)", "hang"},
      {"third reading", "取拼音(\"参\",3)", "cen"},
      {"no such reading", "取拼音(\"中\",2)", ""},
      {"reading zero counts as one", "取拼音(\"行\",0)", "xing"},
      {"negative counts as one", "取拼音(\"行\",-5)", "xing"},
      {"empty number means one", "取拼音(\"行\",\"\")", "xing"},
      {"u with diaeresis written u", "取拼音(\"绿\")", "lu"},
      {"not a hanzi", "取拼音(\"a\")", ""},
      {"initial", "取声母(\"中\")", "zh"},
      {"y counts as initial", "取声母(\"岳\")", "y"},
      {"no initial", "取声母(\"安\")", ""},
      {"final without initial", "取韵母(\"安\")", "an"},
      {"final", "取韵母(\"下\")", "ia"},
      {"final of the second reading", "取韵母(\"还\",2)", "uan"},
      {"final of a missing reading", "取韵母(\"安\",2)", ""},
  });
}

// Texts are matched character by character. Letters and signs must be equal bytes, and two hanzi
// match when any reading of one has the same initial and final as any reading of the other. A
// hanzi without reading matches any hanzi but no sign. A fourth argument of exactly 1 lets the
// second text be longer, comparing only its start.
TEST_F(PinyinTest, SoundComparison) {
  ExpectEvaluations({
      {"tones ignored", "发音比较(\"是\",\"市\")", "1"},
      {"letters compare exactly", "发音比较(\"zhi\",\"zi\")", "0"},
      {"case counts", "发音比较(\"A\",\"a\")", "0"},
      {"some reading in common", "发音比较(\"行\",\"杭\")", "1"},
      {"different sounds", "发音比较(\"中\",\"国\")", "0"},
      {"mixed text", "发音比较(\"a中1\",\"a钟1\")", "1"},
      {"lengths differ", "发音比较(\"中\",\"中国\")", "0"},
      {"prefix", "发音比较(\"钟\",\"中国\",0,1)", "1"},
      {"prefix longer than text", "发音比较(\"中国\",\"中\",0,1)", "0"},
      {"prefix flag needs exactly 1", "发音比较(\"钟\",\"中国\",0,\"1.0\")", "0"},
      {"identical non-hanzi", "发音比较(\"，\",\"，\")", "1"},
      {"non-hanzi pair", "发音比较(\"，\",\"。\")", "0"},
      {"double-byte needs double-byte", "发音比较(\"中\",\"ab\")", "0"},
      {"no reading matches any hanzi", "发音比较(\"嗯\",\"国\")", "1"},
      {"no reading needs a hanzi", "发音比较(\"嗯\",\"，\")", "0"},
      // The curled initials zh, ch and sh meet their flat ones only with the fuzzy flag,
      // whichever side holds which, and never each other.
      {"zh and z differ", "发音比较(\"知\",\"资\")", "0"},
      {"ch and c differ", "发音比较(\"吃\",\"次\")", "0"},
      {"sh and s differ", "发音比较(\"是\",\"四\")", "0"},
      {"fuzzy zh and z", "发音比较(\"知\",\"资\",1)", "1"},
      {"fuzzy z and zh", "发音比较(\"资\",\"知\",1)", "1"},
      {"fuzzy ch and c", "发音比较(\"吃\",\"次\",1)", "1"},
      {"fuzzy c and ch", "发音比较(\"次\",\"吃\",1)", "1"},
      {"fuzzy sh and s", "发音比较(\"是\",\"四\",1)", "1"},
      {"fuzzy s and sh", "发音比较(\"四\",\"是\",1)", "1"},
      {"fuzzy keeps ch apart from z", "发音比较(\"吃\",\"资\",1)", "0"},
      {"fuzzy keeps sh apart from c", "发音比较(\"是\",\"次\",1)", "0"},
      {"fuzzy keeps zh apart from s", "发音比较(\"知\",\"四\",1)", "0"},
      {"fuzzy l and n, in and ing", "发音比较(\"林\",\"宁\",1)", "1"},
      {"fuzzy ie and ue", "发音比较(\"写\",\"学\",1)", "1"},
      {"fuzzy u after n and l", "发音比较(\"女\",\"你\",1)", "1"},
      {"fuzzy u after y", "发音比较(\"鱼\",\"一\",1)", "1"},
      {"fuzzy an after y", "发音比较(\"烟\",\"元\",1)", "1"},
      {"fuzzy ian after x", "发音比较(\"先\",\"宣\",1)", "1"},
      {"fuzzy keeps other finals", "发音比较(\"中\",\"张\",1)", "0"},
  });
}

// The code is matched left to right against the text. A hanzi takes either a whole syllable of one
// of its readings or its initial alone, but the hanzi of one code are all spelled out or all
// abbreviated, which is why zhongg fails. Letters, digits and signs of the text match themselves,
// and upper-case code letters never stand for a hanzi. A leading ; or : chooses pinyin or double
// pinyin unless the mode is 1, and a mode outside 1 to 3 is clamped.
TEST_F(PinyinTest, TypedCodes) {
  ExpectEvaluations({
      {"full syllables", "输入字比较(\"zhongguo\",\"中国\")", "1"},
      {"abbreviations", "输入字比较(\"zg\",\"中国\")", "1"},
      {"two-letter initial abbreviated", "输入字比较(\"zhg\",\"中国\")", "1"},
      {"text not covered", "输入字比较(\"zhong\",\"中国\")", "0"},
      {"code too long", "输入字比较(\"zhongguoren\",\"中国\")", "0"},
      {"empty code and text", "输入字比较(\"\",\"\")", "1"},
      {"empty code", "输入字比较(\"\",\"中\")", "0"},
      {"empty text", "输入字比较(\"a\",\"\")", "0"},
      {"both splittings of xian", "输入字比较(\"xian\",\"西安\")", "1"},
      {"xian as one syllable", "输入字比较(\"xian\",\"先\")", "1"},
      {"fangan", "输入字比较(\"fangan\",\"方案\")", "1"},
      {"any reading of the hanzi", "输入字比较(\"hangzou\",\"行走\")", "1"},
      {"abbreviated final", "输入字比较(\"a\",\"安\")", "1"},
      {"no mixing of splittings", "输入字比较(\"zhongg\",\"中国\")", "0"},
      {"tones are not typed", "输入字比较(\"zhong1\",\"中\")", "0"},
      {"digits and underscore", "输入字比较(\"zb_2\",\"坐标_2\")", "1"},
      {"letters of the text", "输入字比较(\"bfmp3\",\"播放MP3\")", "1"},
      {"letters after full syllables", "输入字比较(\"bofangmp3\",\"播放MP3\")", "1"},
      {"hanzi typed as itself", "输入字比较(\"中g\",\"中国\")", "1"},
      {"upper-case letters are literals", "输入字比较(\"ZG\",\"中国\")", "0"},
      {"upper-case literal matches letter", "输入字比较(\"MP\",\"mp\")", "1"},
      {"fuzzy off", "输入字比较(\"zongguo\",\"中国\")", "0"},
      {"fuzzy on", "输入字比较(\"zongguo\",\"中国\",1)", "1"},
      {"fuzzy abbreviation", "输入字比较(\"zhl\",\"中年\",1)", "1"},
      {"abbreviation exact initial", "输入字比较(\"zhl\",\"中年\")", "0"},
      {"semicolon chooses pinyin", "输入字比较(\";zg\",\"中国\")", "1"},
      {"colon chooses double pinyin", "输入字比较(\":vsgo\",\"中国\")", "1"},
      {"double pinyin read as pinyin", "输入字比较(\"vsgo\",\"中国\")", "0"},
      {"mode 2", "输入字比较(\"vsgo\",\"中国\",0,2)", "1"},
      {"mode 1 keeps the colon", "输入字比较(\":zg\",\"中国\",0,1)", "0"},
      {"mode clamped to 3", "输入字比较(\"vsgo\",\"中国\",0,9)", "0"},
      {"mode clamped to 1", "输入字比较(\"zg\",\"中国\",0,-4)", "1"},
      {"double pinyin ing key", "输入字比较(\"x;\",\"星\",0,2)", "1"},
      {"double pinyin one-key syllables", "输入字比较(\"jl\",\"安爱\",0,2)", "1"},
      {"double pinyin two finals on a key", "输入字比较(\"xdhd\",\"想黄\",0,2)", "1"},
      {"double pinyin ch and sh keys", "输入字比较(\"iiui\",\"吃是\",0,2)", "1"},
      {"colon alone and empty text", "输入字比较(\":\",\"\")", "1"},
  });
}

// Seven times "xian" has more than a hundred readings; the one that splits every "xian"
// into "xi" and "an" comes after the first hundred, so it is never tried.
TEST_F(PinyinTest, TypedCodeStopsAfterAHundredReadings) {
  // Two pairs give only 2^2 = 4 splittings, so the one splitting every xian is reached.
  EXPECT_EQ(Evaluate("输入字比较(\"xianxian\",\"西安西安\")"), "1");
  EXPECT_EQ(Evaluate("输入字比较(\"xianxianxianxianxianxianxian\",\"西安西安西安西安西安西安西安\")"), "0");
  // With 先 the reading that keeps every xian as one syllable is found within the first hundred.
  EXPECT_EQ(Evaluate("输入字比较(\"xianxianxianxianxianxianxian\",\"先先先先先先先\")"), "1");
}

// Each 啊 matches one a, so 200000 characters make a long match that must still succeed. It must
// also succeed under fuzzy mode 3 after the last character changes, and fail once the code has one
// letter more than the text.
TEST(PinyinCode, LongCodesNeedNoDeepRecursion) {
  std::string code(200000, 'a');
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "啊";
  EXPECT_TRUE(CodeSpellsText(code, text, false, 1));
  // Only the trail byte of the last two-byte character is replaced, so the text keeps its length.
  text.back() = '\xA2';  // the last character becomes 阿 (a, e), still a
  EXPECT_TRUE(CodeSpellsText(code, text, true, 3));
  EXPECT_FALSE(CodeSpellsText(code + "b", text, false, 1));
}

// Order matters here: a moved or added name fails this test.
TEST_F(PinyinTest, RegisteredInOrder) {
  ExpectRegisteredInOrder({"取发音数目", "取拼音", "取声母", "取韵母", "发音比较", "输入字比较"});
}

}  // namespace
}  // namespace tavrel::testing
