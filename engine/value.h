// A script value: a text, and beside it the number that TextToNumber reads from it, kept
// once it is known so that a variable read as a number on every pass of a loop is parsed
// once. A built-in that computes a number may give the number alone when its text is
// exactly what NumberToText writes and TextToNumber reads back the same number (whole
// numbers below 1e13 in magnitude); the text is then written the first time someone asks
// for it. Either way every reader sees the text the value stands for, and every number
// read is TextToNumber of that text.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

class Value {
 public:
  Value() = default;
  explicit Value(std::string text) : text_(std::move(text)) {}
  Value(const Value&) = default;
  Value(Value&&) noexcept = default;
  Value& operator=(const Value&) = default;
  // A number whose text is not written yet moves without the string's own moving.
  Value& operator=(Value&& other) noexcept {
    if (other.text_.empty()) {
      text_.clear();
    } else {
      text_ = std::move(other.text_);
    }
    number_ = other.number_;
    return *this;
  }

  const std::string& Text() const {
    if (TextIsPending()) WritePendingText();
    return text_;
  }
  // TextToNumber of the text.
  double Number() const { return NumberIsKnown() ? number_ : ReadNumber(); }
  // TextToWhole of the text.
  int32_t Whole() const {
    // The digits wrap at 32 bits as TextToWhole accumulates them.
    return TextIsPending() ? static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(number_))))
                           : ReadWhole();
  }
  // The text is exactly "1" (a flag, a condition that holds).
  bool IsOne() const { return TextIsPending() ? std::bit_cast<uint64_t>(number_) == kOneBits : text_ == "1"; }
  // Text() == other.Text(), without writing the texts of two numbers: those of whole
  // numbers are the same exactly when the numbers are (-0 and 0 differ).
  bool SameText(const Value& other) const {
    if (TextIsPending() && other.TextIsPending())
      return std::bit_cast<uint64_t>(number_) == std::bit_cast<uint64_t>(other.number_);
    return Text() == other.Text();
  }
  // The text is exactly "-".
  bool IsMinusSign() const { return !TextIsPending() && text_.size() == 1 && text_[0] == '-'; }
  bool IsEmpty() const { return text_.empty() && !NumberIsKnown(); }
  // The value is a number whose text, NumberToText of it, is not written yet.
  bool IsUnwrittenNumber() const { return TextIsPending(); }

  void SetText(std::string text) {
    text_ = std::move(text);
    number_ = std::bit_cast<double>(kUnknownBits);
  }
  void AssignText(std::string_view text) {
    text_.assign(text);
    number_ = std::bit_cast<double>(kUnknownBits);
  }
  // The text first, separator, second; neither may be this value's own text.
  void SetJoined(std::string_view first, char separator, std::string_view second);
  // The value whose text is NumberToText(number).
  void SetNumber(double number) {
    if (PrintsAsItsDigits(number)) {
      text_.clear();
      number_ = number;
    } else {
      SetNumberWithText(number);
    }
  }
  void AppendText(std::string_view piece);
  void Clear() {
    text_.clear();
    number_ = std::bit_cast<double>(kUnknownBits);
  }
  // The text, moved out; the value is left empty.
  std::string TakeText();

 private:
  // A quiet NaN that no conversion produces marks a number not read yet.
  static constexpr uint64_t kUnknownBits = 0x7FF8DEADBEEF0001ull;
  static constexpr uint64_t kOneBits = 0x3FF0000000000000ull;

  // Whole numbers below this magnitude print as their digits, which TextToNumber reads back
  // exactly (at most 13 digits); -0 prints as "-0", which reads back as -0. The magnitude is
  // tested first, so the conversion to a whole number is always defined.
  static constexpr double kExactWholeLimit = 1e13;
  static bool PrintsAsItsDigits(double number) {
    return std::fabs(number) < kExactWholeLimit && number == static_cast<double>(static_cast<int64_t>(number));
  }
  void SetNumberWithText(double number);
  double ReadNumber() const;
  int32_t ReadWhole() const;

  bool NumberIsKnown() const { return std::bit_cast<uint64_t>(number_) != kUnknownBits; }
  // An empty text with a known number stands for that number's text, not written yet. The
  // empty text itself never keeps a number, so the two cannot be confused.
  bool TextIsPending() const { return text_.empty() && NumberIsKnown(); }
  void WritePendingText() const;

  mutable std::string text_;
  mutable double number_ = std::bit_cast<double>(kUnknownBits);
};

}  // namespace tavrel
