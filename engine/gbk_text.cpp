/*
 * Character-wise ASCII case mapping and space removal for code page 936 byte strings. Every loop
 * advances by CharLength, so the byte after a lead byte travels with it and is never tested on its
 * own as a letter or a space. MapAscii copies the text and rewrites only one-byte characters, and
 * the space helpers test each whole character with IsSpaceAt.
 */
#include "engine/gbk_text.h"

namespace tavrel {

namespace {

// length must come from CharLength at i, since a length of two promises that text[i + 1] exists.
// Only the pair A1 A1 counts as a two-byte space.
bool IsSpaceAt(std::string_view text, size_t i, size_t length) {
  if (length == 1) return text[i] == ' ';
  return static_cast<unsigned char>(text[i]) == 0xA1 && static_cast<unsigned char>(text[i + 1]) == 0xA1;
}

template <typename F>
std::string MapAscii(std::string_view text, F&& map) {
  std::string out(text);
  for (size_t i = 0; i < out.size();) {
    size_t length = CharLength(out, i);
    if (length == 1) out[i] = map(out[i]);
    i += length;
  }
  return out;
}

}  // namespace

std::string ToLowerText(std::string_view text) {
  // Adding 32 turns 'A' (65) into 'a' (97). Bytes outside A to Z, and every two-byte character,
  // pass unchanged.
  return MapAscii(text, [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
}

std::string ToUpperText(std::string_view text) {
  return MapAscii(text, [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
}

bool HasUpperAscii(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t length = CharLength(text, i);
    if (length == 1 && text[i] >= 'A' && text[i] <= 'Z') return true;
    i += length;
  }
  return false;
}

std::string RemoveAllSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = CharLength(text, i);
    if (!IsSpaceAt(text, i, length)) out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::string TrimLeadingSpaces(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t length = CharLength(text, i);
    if (!IsSpaceAt(text, i, length)) break;
    i += length;
  }
  return std::string(text.substr(i));
}

std::string TrimTrailingSpaces(std::string_view text) {
  // Walk forward so that a trail byte is never taken for a lead byte; remember where the
  // last run of spaces began. A lone lead byte at the very end is dropped.
  size_t keep = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length = CharLength(text, i);
    bool loneLead = length == 1 && IsLeadByte(static_cast<unsigned char>(text[i]));
    if (!loneLead && !IsSpaceAt(text, i, length)) keep = i + length;
    i += length;
  }
  return std::string(text.substr(0, keep));
}

}  // namespace tavrel
