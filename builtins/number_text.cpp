// Number conversion built-ins: Chinese numerals, Chinese money amounts, formatted decimal
// text, base conversion and byte values. The two Chinese forms share one digit table and
// one unit table; each of them builds its text from the lowest digit upward, so every
// piece is put in front of what is already written.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/arguments.h"
#include "builtins/groups.h"
#include "engine/gbk_text.h"

namespace tavrel {

namespace {

// Each character is two bytes of code page 936.
struct ChineseNumerals {
  const char* digits;  // 0 to 9
  const char* units;   // 10 to the power 1 … 12
};

const ChineseNumerals kCapitalNumerals = {"零壹贰叁肆伍陆柒捌玖", "拾佰仟万拾佰仟亿拾佰仟万"};
const ChineseNumerals kSimplifiedNumerals = {"零一二三四五六七八九", "十百千万十百千亿十百千万"};
constexpr int kUnitCount = 12;

const ChineseNumerals& NumeralsFor(bool simplified) { return simplified ? kSimplifiedNumerals : kCapitalNumerals; }

std::string_view Digit(const ChineseNumerals& table, int d) { return std::string_view(table.digits + 2 * d, 2); }
std::string_view Unit(const ChineseNumerals& table, int index) { return std::string_view(table.units + 2 * index, 2); }

constexpr std::string_view kPoint = "点";
constexpr std::string_view kYuan = "元";
constexpr std::string_view kJiao = "角";
constexpr std::string_view kFen = "分";
constexpr std::string_view kExact = "整";
constexpr std::string_view kMinus = "负";
constexpr std::string_view kTenThousand = "万";
constexpr std::string_view kHundredMillion = "亿";
constexpr std::string_view kOverflow = "溢出";

constexpr std::string_view kBadBaseMessage = "参数错误-进制只能在2-36之间";
constexpr std::string_view kBadDigitsLead = "参数错误-";
constexpr std::string_view kBadDigitsMiddle = "不是一个有效的";
constexpr std::string_view kBadDigitsEnd = "进制数！";
constexpr std::string_view kBaseDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Builds a text from right to left out of pieces of static tables.
class RightToLeft {
 public:
  void Prepend(std::string_view piece) { pieces_.push_back(piece); }
  std::string Take() const {
    std::string out;
    for (auto piece = pieces_.rbegin(); piece != pieces_.rend(); ++piece) out += *piece;
    return out;
  }

 private:
  std::vector<std::string_view> pieces_;
};

// Splits value + 1e-12 into its whole part and rounds that up when the fraction is at
// least one half; the small addend makes values such as 1.005 × 100 round as written.
double RoundHalfUp(double value) {
  double whole;
  double fraction = std::modf(value + 1e-12, &whole);
  return fraction >= 0.5 ? whole + 1 : whole;
}

std::string NumeralText(double number, bool simplified) {
  const ChineseNumerals& table = NumeralsFor(simplified);
  bool negative = number < 0;
  double x = std::fabs(number);
  if (x == 0) return std::string(Digit(table, 0));
  if (!(x <= 9999999999999.0)) return std::string(kOverflow);

  double wholePart;
  double fraction = std::modf(x, &wholePart);
  auto n = static_cast<int64_t>(wholePart);
  auto hundredths = static_cast<int>(RoundHalfUp(fraction * 100));
  std::string decimals;
  if (hundredths >= 100) {
    ++n;
  } else if (hundredths > 0) {
    decimals = kPoint;
    decimals += Digit(table, hundredths / 10);
    if (hundredths % 10 != 0) decimals += Digit(table, hundredths % 10);
  }

  RightToLeft text;
  if (n == 0) {
    text.Prepend(Digit(table, 0));
  } else {
    int zeroState = 0;  // 2 after a non-zero digit, 1 once its following zeros are written
    bool groupWritten = false;
    for (int i = 0; n > 0; ++i, n /= 10) {
      int d = static_cast<int>(n % 10);
      if (i == 4 || i == 8) groupWritten = false;
      if (d == 0) {
        if (zeroState == 2) text.Prepend(Digit(table, 0));
        zeroState = 1;
        continue;
      }
      zeroState = 2;
      if (i > 0) {
        // A group whose lowest place held a zero has lost its 万 or 亿: the first
        // non-zero digit of the group writes it.
        if (!groupWritten && i >= 4) {
          if (i > 4 && i < 8) text.Prepend(kTenThousand);
          if (i > 8) text.Prepend(kHundredMillion);
          groupWritten = true;
        }
        if (i - 1 < kUnitCount) text.Prepend(Unit(table, i - 1));
      }
      text.Prepend(Digit(table, d));
    }
  }
  std::string out;
  if (negative) out = kMinus;
  out += text.Take();
  out += decimals;
  return out;
}

std::string MoneyText(double number, bool simplified) {
  const ChineseNumerals& table = NumeralsFor(simplified);
  bool negative = number < 0;
  double fen = RoundHalfUp(std::fabs(number) * 100);
  if (!(fen <= 999999999999999.0)) return std::string(kOverflow);
  auto w = static_cast<int64_t>(fen);
  if (w == 0) return std::string(Digit(table, 0));

  RightToLeft text;
  if (w % 10 == 0) text.Prepend(kExact);
  int zeroState = 0;
  bool yuanWritten = false;
  bool groupWritten = false;
  for (int i = 0; w > 0; ++i, w /= 10) {
    int d = static_cast<int>(w % 10);
    if (i == 6 || i == 10) groupWritten = false;
    if (d == 0) {
      if (zeroState == 2) text.Prepend(Digit(table, 0));
      zeroState = 1;
      continue;
    }
    zeroState = 2;
    if (i == 0) {
      text.Prepend(kFen);
    } else if (i == 1) {
      text.Prepend(kJiao);
    } else {
      if (!yuanWritten) {
        text.Prepend(kYuan);
        yuanWritten = true;
      }
      if (!groupWritten && i >= 6) {
        if (i > 6 && i < 10) text.Prepend(kTenThousand);
        if (i > 10) text.Prepend(kHundredMillion);
        groupWritten = true;
      }
      if (i > 2 && i - 3 < kUnitCount) text.Prepend(Unit(table, i - 3));
    }
    text.Prepend(Digit(table, d));
  }
  std::string out;
  if (negative) out = kMinus;
  out += text.Take();
  return out;
}

void NumberToNumerals(ExecutorIndex e) { SetResultValue(e, NumeralText(NumberArgument(e, 1), FlagArgumentAt(e, 2))); }
void NumberToMoney(ExecutorIndex e) { SetResultValue(e, MoneyText(NumberArgument(e, 1), FlagArgumentAt(e, 2))); }

// The rounding of 四舍五入: half away from zero at the given places.
double RoundAtPlaces(double a, int32_t places) {
  if (a == 0) return a;
  double m = std::fabs(a);
  double r;
  if (places > 0) {
    double s = std::pow(10.0, places);
    r = RoundHalfUp(m * s) / s;
  } else if (places == 0) {
    r = RoundHalfUp(m);
  } else {
    double s = std::pow(10.0, -static_cast<double>(places));
    r = RoundHalfUp(m / s) * s;
  }
  return a < 0 ? -r : r;
}

// Padding with more zeros than this gives the empty text, so that a script cannot make
// one call build a text of gigabytes.
constexpr size_t kMaxFormattedTextBytes = 64u * 1024u * 1024u;

bool IsPlainDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  for (char c : text)
    if (c != '.' && (c < '0' || c > '9')) return false;
  return true;
}

std::string FormattedNumber(double number, int32_t places, bool grouping) {
  std::string text = NumberToText(RoundAtPlaces(number, places));
  if (places > 0) {
    size_t point = text.find('.');
    size_t fractionDigits = point == std::string::npos ? 0 : text.size() - point - 1;
    if (static_cast<size_t>(places) > fractionDigits) {
      size_t padding = static_cast<size_t>(places) - fractionDigits;
      if (text.size() + padding + 1 > kMaxFormattedTextBytes) return std::string();
      if (point == std::string::npos) text += '.';
      text.append(padding, '0');
    }
  }
  if (grouping && IsPlainDecimal(text)) {
    size_t first = text.front() == '-' ? 1 : 0;
    size_t end = text.find('.');
    if (end == std::string::npos) end = text.size();
    // Walk the whole part from the right, so that inserting never moves what is left
    // to do.
    for (size_t digitsRight = 3; end >= first + digitsRight + 1; digitsRight += 3)
      text.insert(end - digitsRight, 1, ',');
  }
  return text;
}

void NumberToFormattedText(ExecutorIndex e) {
  SetResultValue(e, FormattedNumber(NumberArgument(e, 1), WholeArgument(e, 2), FlagArgumentAt(e, 3)));
}

// The name of a base in the message about bad digits: its simplified money text without
// the final "元整".
std::string BaseName(int32_t base) {
  std::string name = MoneyText(base, true);
  constexpr std::string_view kEnding = "元整";
  if (name.size() >= kEnding.size() && name.compare(name.size() - kEnding.size(), kEnding.size(), kEnding) == 0)
    name.resize(name.size() - kEnding.size());
  return name;
}

// Values up to 2147483647 convert exactly as the whole-number arithmetic of scripts
// does. Longer inputs are read into 64 unsigned bits, wrapping as the 32-bit reading of
// whole numbers wraps, so every input still gives a definite text.
std::string ConvertBase(std::string_view digitsArgument, int32_t from, int32_t to) {
  if (from < 2 || from > 36 || to < 2 || to > 36) return std::string(kBadBaseMessage);
  std::string digits = ToUpperText(HalfWidthFold(digitsArgument));
  std::string_view allowed = kBaseDigits.substr(0, static_cast<size_t>(from));
  for (char c : digits) {
    if (allowed.find(c) == std::string_view::npos) {
      std::string message(kBadDigitsLead);
      message += digits;
      message += kBadDigitsMiddle;
      message += BaseName(from);
      message += kBadDigitsEnd;
      return message;
    }
  }
  if (from == to) return digits;

  uint64_t value = 0;
  for (char c : digits) value = value * static_cast<uint64_t>(from) + kBaseDigits.find(c);
  RightToLeft text;
  do {
    text.Prepend(kBaseDigits.substr(static_cast<size_t>(value % static_cast<uint64_t>(to)), 1));
    value /= static_cast<uint64_t>(to);
  } while (value > 0);
  return text.Take();
}

void ConvertBaseBuiltin(ExecutorIndex e) {
  SetResultValue(e, ConvertBase(ArgumentValue(e, 1), WholeArgument(e, 2), WholeArgument(e, 3)));
}

void ToByte(ExecutorIndex e) { SetResultValue(e, WholeToText(TextToByte(ArgumentValue(e, 1)))); }

const BuiltinRow kNumberTextBuiltins[] = {
    {"数值到大写", NumberToNumerals},
    {"数值到金额", NumberToMoney},
    {"数值到格式文本", NumberToFormattedText},
    {"进制转换", ConvertBaseBuiltin},
    {"到字节", ToByte},
};

}  // namespace

void RegisterNumberTextBuiltins() { RegisterRows(kNumberTextBuiltins); }

}  // namespace tavrel
