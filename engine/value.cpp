/*
 * Holds Value's text work: parsing and caching the number, and text changes that write a pending
 * number's digits first, then mark the number unknown.
 */
#include "engine/value.h"

#include <cmath>
#include <cstring>

#include "engine/conventions.h"

namespace tavrel {

double Value::ReadNumber() const {
  // Nothing is cached for empty text: an empty text with a known number would read as a pending
  // one.
  if (text_.empty()) return 0.0;
  number_ = TextToNumber(text_);
  return number_;
}

int32_t Value::ReadWhole() const { return TextToWhole(text_); }

void Value::SetNumberWithText(double number) { SetText(NumberToText(number)); }

void Value::SetJoined(std::string_view first, char separator, std::string_view second) {
  text_.resize(first.size() + 1 + second.size());
  char* out = text_.data();
  std::memcpy(out, first.data(), first.size());
  out[first.size()] = separator;
  std::memcpy(out + first.size() + 1, second.data(), second.size());
  number_ = std::bit_cast<double>(kUnknownBits);
}

void Value::AppendText(std::string_view piece) {
  // Without this, appending "x" to a pending 42 would give "x", not "42x".
  if (TextIsPending()) WritePendingText();
  text_.append(piece);
  number_ = std::bit_cast<double>(kUnknownBits);
}

std::string Value::TakeText() {
  if (TextIsPending()) WritePendingText();
  std::string text = std::move(text_);
  Clear();
  return text;
}

void Value::WritePendingText() const { text_ = NumberToText(number_); }

}  // namespace tavrel
