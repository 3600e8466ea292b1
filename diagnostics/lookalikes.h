// Characters that a learner easily types or picks one for the other because they look
// alike: 设 and 没, 抬 and 拾, 鸣 and 呜, the letter o and the digit 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The characters of a code page 936 text, each one or two bytes.
std::vector<std::string_view> SplitCharacters(std::string_view text);

// The text with every character replaced by the first character of its look-alike group,
// so that two texts that differ only by such slips fold to the same text.
std::string FoldLookalikes(std::string_view text);

}  // namespace tavrel
