// The results for programs and spreadsheets: results.jsonl and results.csv, one entry per
// script in the order given.
#pragma once

#include <string>
#include <vector>

#include "runner/grade/grading.h"

namespace tavrel::grade {

// One JSON object per line.
bool WriteResults(const std::string& path, const std::vector<Result>& results);

// UTF-8 with a byte-order mark, so that a spreadsheet shows the Chinese names; CR LF line
// ends and quoted fields as RFC 4180 has them.
bool WriteResultsCsv(const std::string& path, const std::vector<Result>& results);

// Text from file names and program output made valid UTF-8 (broken bytes become U+FFFD).
std::string ValidUtf8(const std::string& text);

// A number formatted by printf.
std::string FormattedNumber(double value, const char* format);

// "第 3 行（在 b.txt 里）" for where a refused call was made, without the code.
std::string RefusedCallPlace(const RefusedCall& call);

}  // namespace tavrel::grade
