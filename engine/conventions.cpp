#include "engine/conventions.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "engine/gbk_text.h"

namespace tavrel {

namespace {

bool HasHighByte(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return true;
  return false;
}

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Folds only when the text holds two-byte characters, so that plain ASCII numbers are
// read without a copy.
template <typename F>
auto WithFolded(std::string_view text, F&& read) {
  if (!HasHighByte(text)) return read(text);
  std::string folded = HalfWidthFold(text);
  return read(std::string_view(folded));
}

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

double ReadNumber(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n && IsWhiteSpace(s[i])) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

  // Only the first 25 significant digits take part; later digits before the point
  // only raise the decimal exponent.
  constexpr int kMaxDigits = 25;
  char digits[kMaxDigits + 1];
  int digitCount = 0;
  long exponent = 0;  // the value is 0.digits × 10^(exponent + digitCount) in the end
  bool anyDigit = false, seenPoint = false;
  uint64_t small = 0;  // exact value while it has at most 15 digits and no point
  for (; i < n; ++i) {
    char c = s[i];
    if (IsDigit(c)) {
      anyDigit = true;
      if (digitCount == 0 && c == '0') {
        if (seenPoint) --exponent;
        continue;
      }
      if (digitCount < kMaxDigits) {
        digits[digitCount++] = c;
        small = small * 10 + static_cast<uint64_t>(c - '0');
        if (seenPoint) --exponent;
      } else if (!seenPoint) {
        ++exponent;
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return 0.0;
  if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < n && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
    if (j < n && IsDigit(s[j])) {
      long e = 0;
      for (; j < n && IsDigit(s[j]); ++j)
        if (e < 100000) e = e * 10 + (s[j] - '0');
      exponent += expNegative ? -e : e;
    }
  }
  if (digitCount == 0) return negative ? -0.0 : 0.0;
  if (exponent == 0 && digitCount <= 15) {
    double v = static_cast<double>(small);
    return negative ? -v : v;
  }
  char buffer[kMaxDigits + 32];
  std::memcpy(buffer, digits, digitCount);
  std::snprintf(buffer + digitCount, sizeof buffer - digitCount, "e%ld", exponent);
  double v = strtod_l(buffer, nullptr, CLocale());
  return negative ? -v : v;
}

int32_t ReadWhole(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n && IsWhiteSpace(s[i])) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint32_t value = 0;
  for (; i < n && IsDigit(s[i]); ++i) value = value * 10u + static_cast<uint32_t>(s[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

}  // namespace

std::string HalfWidthFold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (i + 1 >= text.size()) break;  // a lone lead byte at the end is dropped
    unsigned char t = static_cast<unsigned char>(text[++i]);
    if (c == 0xA3 && t >= 0xA1 && t <= 0xFE) {
      out.push_back(static_cast<char>(t - 0x80));
    } else if (c == 0xA1 && t == 0xA1) {
      out.push_back(' ');
    } else if (c == 0xA1 && t == 0xAB) {
      out.push_back('~');
    } else if (c == 0xA1 && (t == 0xEE || t == 0xEF)) {
      out.push_back('*');
    } else {
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>(t));
    }
  }
  return out;
}

double TextToNumber(std::string_view text) { return WithFolded(text, ReadNumber); }

int32_t TextToWhole(std::string_view text) { return WithFolded(text, ReadWhole); }

uint8_t TextToByte(std::string_view text) { return static_cast<uint8_t>(TextToWhole(text)); }

std::string WholeToText(int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string NumberToText(double value) {
  if (std::isnan(value)) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The processor's answer to an invalid operation is the negative quiet NaN with an
    // empty payload; every other NaN prints as a plain quiet NaN.
    if (bits == 0xFFF8000000000000ull) return "-1.#IND";
    return std::signbit(value) ? "-1.#QNAN" : "1.#QNAN";
  }
  if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
  if (value == 0.0) return std::signbit(value) ? "-0" : "0";
  // Whole numbers of up to 13 digits print exactly as they are.
  if (std::fabs(value) < 1e13 && value == std::trunc(value))
    return WholeToText(static_cast<int64_t>(value));

  // printf's %.13g, which std::to_chars with chars_format::general and a precision is
  // defined as; every standard library has this one.
  char buffer[40];
  int length = std::snprintf(buffer, sizeof buffer, "%.13g", value);
  std::string text(buffer, static_cast<size_t>(length));
  // The exponent has at least three digits ("1e+013").
  size_t e = text.find('e');
  if (e != std::string::npos) {
    size_t digitsAt = e + 2;
    size_t expDigits = text.size() - digitsAt;
    if (expDigits < 3) text.insert(digitsAt, 3 - expDigits, '0');
  }
  return text;
}

}  // namespace tavrel
