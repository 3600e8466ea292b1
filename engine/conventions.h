// Conversions between script texts and numbers, shared by the engine and every built-in.
// Every script value is a byte string in code page 936.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

// Two values closer than this are equal for the ordering comparisons, division guards
// and base conversion.
inline constexpr double NumericTolerance = 1e-7;

// Full-width ASCII forms become ASCII; the ideographic space a space; "～" "~"; "☆" and
// "★" "*". A lead byte at the very end is dropped.
std::string HalfWidthFold(std::string_view text);

// Decimal reading with optional sign, fraction and exponent (e, E, d or D); stops at the
// first character that does not fit; "" and words read as 0.
double TextToNumber(std::string_view text);

// Decimal whole number with optional sign, stopping at the first non-digit; wraps at 32 bits.
int32_t TextToWhole(std::string_view text);

// The low 8 bits of TextToWhole.
uint8_t TextToByte(std::string_view text);

// "%g" with 13 significant digits, exponents with at least three digits, and the
// non-finite texts "1.#INF", "-1.#INF", "-1.#IND" and "1.#QNAN".
std::string NumberToText(double value);

std::string WholeToText(int64_t value);

// A flag argument is on exactly for the text "1".
inline bool FlagArgument(std::string_view text) { return text == "1"; }

// The truth test of the logic operators: TextToWhole of the text is 1.
inline bool IsTrue(std::string_view text) { return TextToWhole(text) == 1; }

inline const std::string& TruthText(bool yes) {
  static const std::string one = "1", zero = "0";
  return yes ? one : zero;
}

}  // namespace tavrel
