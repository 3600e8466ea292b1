// Pronunciation of the GB2312 hanzi: the readings of a character, the pieces they are
// written with, the sound comparison and the typed-code check of the pinyin built-ins,
// and the capital initials of a text (the 首拼 of the function reference).
// Every text is a code page 936 byte string.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "builtins/pinyin_table.h"

namespace tavrel {

// The written form of a piece code: initials 1 to 23, finals 24 to 55; "" for any other.
std::string_view PinyinPieceText(int code);

// True when the text has a GB2312 hanzi (both of its bytes) at byte position pos.
bool IsHanziAt(std::string_view text, size_t pos);

// The readings of the two-byte character lead, trail in dictionary order (one to three);
// empty for a character outside the hanzi area or a hanzi without reading.
std::span<const SyllableCode> HanziReadings(uint8_t lead, uint8_t trail);

// Initial and final of a reading in lower-case letters, such as "zhong".
std::string SyllableText(SyllableCode code);

// The capital pinyin initials of a text: for each hanzi with a reading the first letter
// of its first reading, for each ASCII letter the letter itself, both in upper case, and
// each ASCII digit as it is; every other character is left out. "播放MP3" gives "BFMP3".
std::string CapitalInitials(std::string_view text);

// 发音比较: text1 sounds like text2 (or, with prefix, like its beginning).
bool SoundsAlike(std::string_view text1, std::string_view text2, bool fuzzy, bool prefix);

// 输入字比较: the typed code spells the whole text. mode 1 reads pinyin, 2 double pinyin,
// 3 chooses by a leading ";" or ":" (values outside 1 to 3 are clamped).
bool CodeSpellsText(std::string_view code, std::string_view text, bool fuzzy, int mode);

// The most alternative readings of one code that CodeSpellsText tries.
inline constexpr int kMaxCodeReadings = 100;

}  // namespace tavrel
