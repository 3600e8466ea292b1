// Character-wise helpers for code page 936 byte strings. A byte of 0x80 or more opens a
// two-byte character together with the byte after it; two-byte characters are never
// changed by the ASCII operations below.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

inline bool IsLeadByte(unsigned char c) { return c >= 0x80; }

// Length in bytes of the character that starts at position i (1 or 2; 1 for a lead byte
// at the very end).
inline size_t CharLength(std::string_view text, size_t i) {
  return (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

// ASCII letters A to Z made lower case (the built-in 到小写).
std::string ToLowerText(std::string_view text);
// ASCII letters a to z made upper case (the built-in 到大写).
std::string ToUpperText(std::string_view text);
// True when ToLowerText would change the text.
bool HasUpperAscii(std::string_view text);

// The space characters of the trimming built-ins: the byte 0x20 and the ideographic
// space A1 A1.
std::string RemoveAllSpaces(std::string_view text);     // 删全部空
std::string TrimLeadingSpaces(std::string_view text);   // 删首空
std::string TrimTrailingSpaces(std::string_view text);  // 删尾空

// Splits at every occurrence of a one-byte separator; empty pieces before and between
// separators remain, an empty piece after the last separator is not produced.
template <typename F>
void ForEachPiece(std::string_view text, char separator, F&& piece) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      piece(text.substr(start));
      return;
    }
    piece(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace tavrel
