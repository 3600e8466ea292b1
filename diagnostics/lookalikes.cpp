#include "diagnostics/lookalikes.h"

#include <cstdint>
#include <unordered_map>

#include "engine/gbk_text.h"

namespace tavrel {

namespace {

// Groups of characters that look alike, chosen around the characters of the built-in
// names (设置, 抬笔, 鸣叫, 读配置项 …). A character stands in one group only; characters
// that also sound alike (进 and 近) are found by their reading and need no row here.
constexpr const char* kLookalikeGroups[] = {
    "设没",   "抬拾台", "鸣呜",   "读续",   "项顶顷", "特持待", "择泽译释", "状壮",   "左右在石",
    "入人八", "体休",   "载栽裁戴", "己已巳", "未末",   "土士",   "日曰",     "干千于", "自白目",
    "大太犬丈", "子孑了", "金全",   "比北",   "母毋",   "平乎",   "尾屋",     "复夏",   "赋贼",
    "成戍戌戊", "用甩",   "跳挑逃", "环坏杯", "间问向同", "找我", "变恋弯", "由甲申田",
    "清请情晴", "显湿",   "隐稳",   "瓢飘",   "椭随",   "矩短",   "度席",     "标际",   "横模",
    "竖坚",   "写与",   "字宇",   "文义",   "颜彦",   "尺尽",   "底低抵",   "转软",   "圆园团",
    "输偷",   "乘乖",   "除徐",   "余佘",   "数教",   "减咸",   "负贪",     "方万",   "正止",
    "反友",   "然燃",   "否杏吞", "运远",   "机饥",   "音竟章",   "声壳",   "较校",
    "框筐眶", "结给洁", "束柬",   "员页",   "橡像象", "坐座",   "式试",     "控空",
    "o0",     "l1",
};

uint16_t CharacterCode(std::string_view c) {
  return c.size() == 2 ? static_cast<uint16_t>((static_cast<uint8_t>(c[0]) << 8) | static_cast<uint8_t>(c[1]))
                       : static_cast<uint8_t>(c[0]);
}

const std::unordered_map<uint16_t, std::string_view>& LookalikeMap() {
  static const auto map = [] {
    std::unordered_map<uint16_t, std::string_view> m;
    for (const char* group : kLookalikeGroups) {
      std::vector<std::string_view> members = SplitCharacters(group);
      for (std::string_view member : members) m.emplace(CharacterCode(member), members.front());
    }
    return m;
  }();
  return map;
}

}  // namespace

std::vector<std::string_view> SplitCharacters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLength(text, i);
    characters.push_back(text.substr(i, n));
    i += n;
  }
  return characters;
}

std::string FoldLookalikes(std::string_view text) {
  const auto& map = LookalikeMap();
  std::string folded;
  folded.reserve(text.size());
  for (std::string_view c : SplitCharacters(text)) {
    auto it = map.find(CharacterCode(c));
    folded += it == map.end() ? c : it->second;
  }
  return folded;
}

}  // namespace tavrel
