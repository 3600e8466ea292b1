/*
 * Checks how a typed name that matches nothing is turned into suggested names. SuggestNames is
 * checked on kinds of slip, closeness ranking and the cap on results. Tests of
 * CharacterEditDistance, FoldLookalikes and SplitCharacters check the pieces that work on whole
 * double-byte characters.
 */
#include <gtest/gtest.h>

#include "diagnostics/lookalikes.h"
#include "diagnostics/suggestions.h"
#include "engine/encoding.h"

namespace tavrel {
namespace {

// Built-in and variable names as the engine compares them (ASCII in lower case).
const std::vector<std::string> kNames = {
    "前进", "后退", "左转", "右转", "抬笔", "落笔", "画圆", "画矩形", "设置字体", "取字体", "鸣叫",
    "取文本长度", "取文本左边", "取文本右边", "清屏", "置角度", "播放mp3", "total", "#分数",
};

// One typed name, the names expected back in that order, and the resemblance the first of them
// must report.
struct SuggestionCase {
  const char* name;
  std::string typed;
  std::vector<std::string> expected;  // in order; empty: nothing is suggested
  Resemblance resemblance;
};

TEST(SuggestionsTest, TypoGivesTheMeantName) {
  const SuggestionCase cases[] = {
      {"same reading, one character", "前近", {"前进"}, Resemblance::SameReading},
      {"same reading, both characters", "钱近", {"前进"}, Resemblance::SameReading},
      {"same reading, circle", "画原", {"画圆"}, Resemblance::SameReading},
      {"same reading, global name", "#分树", {"#分数"}, Resemblance::SameReading},
      {"look-alike 没 for 设", "没置字体", {"设置字体"}, Resemblance::LookAlike},
      {"look-alike 拾 for 抬", "拾笔", {"抬笔"}, Resemblance::LookAlike},
      {"look-alike 呜 for 鸣", "呜叫", {"鸣叫"}, Resemblance::LookAlike},
      {"look-alike 在 for 左 and 右", "在转", {"左转", "右转"}, Resemblance::LookAlike},
      {"look-alike letter and digit", "tota1", {"total"}, Resemblance::LookAlike},
      {"one letter wrong in a built-in", "播放mq3", {"播放mp3"}, Resemblance::FewEdits},
      {"pinyin typed in letters", "qianjin", {"前进"}, Resemblance::TypedPinyin},
      {"pinyin typed for another name", "huayuan", {"画圆"}, Resemblance::TypedPinyin},
      {"same initials", "前济", {"前进"}, Resemblance::SameInitials},
      {"sounding alike to a fuzzy ear (zh and z)", "子角度", {"置角度"}, Resemblance::SameInitials},
      {"one character missing", "取文本长", {"取文本长度"}, Resemblance::FewEdits},
      {"one character extra", "前进进", {"前进"}, Resemblance::FewEdits},
      {"neighbours swapped", "笔抬", {"抬笔"}, Resemblance::FewEdits},
      {"one character wrong, several names alike", "取文本上边", {"取文本左边", "取文本右边"}, Resemblance::FewEdits},
      {"nothing alike", "完全不同的名字", {}, Resemblance::FewEdits},
      {"bare initials stand for too much", "qj", {}, Resemblance::FewEdits},
      {"a single character is no slip", "x", {}, Resemblance::FewEdits},
  };
  // Each typed name is looked up against the same kNames list, so one row's result can only come
  // from those nineteen names.
  for (const SuggestionCase& c : cases) {
    const std::vector<Suggestion> found = SuggestNames(c.typed, kNames);
    std::vector<std::string> names;
    // Both sides go through GbkToUtf8 in the same way, so the names are compared, and shown on
    // failure, in UTF-8.
    for (const Suggestion& s : found) names.push_back(GbkToUtf8(s.name));
    std::vector<std::string> expected;
    for (const std::string& e : c.expected) expected.push_back(GbkToUtf8(e));
    EXPECT_EQ(names, expected) << c.name;
    // Only the first suggestion's resemblance is checked, and only when there is one. The rows
    // that expect nothing carry FewEdits without it being tested.
    if (!found.empty()) {
      EXPECT_EQ(found.front().resemblance, c.resemblance) << c.name;
    }
  }
}

// A "#" in the name keeps the shortcut of equal initial letters out of play (zh and z both
// begin with Z), so only the fuzzy ear can tell that these names sound alike.
TEST(SuggestionsTest, CurledAndFlatInitialsSoundAlikeBothWays) {
  // Every name starts with "#", and the typed names differ only in a curled or flat initial of the
  // first character.
  const std::vector<std::string> names = {"#知道", "#资格", "#吃饭", "#次数", "#是否", "#四边"};
  const struct {
    const char* name;
    std::string typed, expected;
  } cases[] = {
      {"z for zh", "#资道", "#知道"}, {"zh for z", "#知格", "#资格"},
      {"c for ch", "#次饭", "#吃饭"}, {"ch for c", "#吃数", "#次数"},
      {"s for sh", "#四否", "#是否"}, {"sh for s", "#是边", "#四边"},
  };
  for (const auto& c : cases) {
    const std::vector<Suggestion> found = SuggestNames(c.typed, names);
    ASSERT_EQ(found.size(), 1u) << c.name;
    EXPECT_EQ(GbkToUtf8(found.front().name), GbkToUtf8(c.expected)) << c.name;
    EXPECT_EQ(found.front().resemblance, Resemblance::SameInitials) << c.name;
  }
}

// abcdx, abcdy, abcdz and abcdw are one edit from abcde, and abcyy is two. Four names tie at the
// fewest edits, the cap keeps the first three in list order, and abcdw and abcyy are dropped.
TEST(SuggestionsTest, AtMostThreeClosestFirst) {
  const std::vector<std::string> names = {"abcdx", "abcyy", "abcdy", "abcdz", "abcdw"};
  const std::vector<Suggestion> found = SuggestNames("abcde", names);
  ASSERT_EQ(found.size(), kMaxSuggestions);
  // Only the fewest changes count, in the candidates' order.
  EXPECT_EQ(found[0].name, "abcdx");
  EXPECT_EQ(found[1].name, "abcdy");
  EXPECT_EQ(found[2].name, "abcdz");
}

// Each pair is measured both ways, so the distance must also be symmetric.
TEST(SuggestionsTest, EditDistanceCountsCharactersNotBytes) {
  struct Case {
    std::string a, b;
    size_t distance;
  };
  // "前进" against "" is 2, one per character, not one per byte. "前进" against "进前" is 1, so swapping
  // two neighbours counts as a single edit. "kitten" against "sitting" is the usual 3.
  const Case cases[] = {
      {"前进", "前进", 0}, {"前进", "前近", 1}, {"前进", "进前", 1}, {"前进", "", 2},
      {"abc", "acb", 1},  {"ab", "ba", 1},     {"取文本长", "取文本长度", 1}, {"kitten", "sitting", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharacterEditDistance(c.a, c.b), c.distance) << GbkToUtf8(c.a) << " / " << GbkToUtf8(c.b);
    EXPECT_EQ(CharacterEditDistance(c.b, c.a), c.distance) << GbkToUtf8(c.b) << " / " << GbkToUtf8(c.a);
  }
}

// 没 and 设 fold to the same text, while characters without a look-alike pass through unchanged.
TEST(SuggestionsTest, LookalikeFoldKeepsOtherCharactersWhole) {
  EXPECT_EQ(FoldLookalikes("没置"), FoldLookalikes("设置"));
  EXPECT_NE(FoldLookalikes("前进"), FoldLookalikes("后退"));
  // A lone lead byte at the end stays as it is.
  EXPECT_EQ(FoldLookalikes("a\xC9"), "a\xC9");
  // "前a进" is five bytes, but a double-byte character counts as one piece: 2 + 1 + 2 bytes make
  // three characters.
  EXPECT_EQ(SplitCharacters("前a进").size(), 3u);
}

}  // namespace
}  // namespace tavrel
