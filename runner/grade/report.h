// What the grader hands back to the teacher: report.html (results.jsonl and results.csv
// are in results_files.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner/grade/grading.h"
#include "runner/grade/task.h"

namespace tavrel::grade {

// A page that opens in a browser without a server: styles and pictures are inside it.
bool WriteReport(const std::string& path, const Task& task, const std::string& gradedFolder,
                 const std::vector<Result>& results);

// The plain-language explanation of a script's error text shown under it in the report;
// "" while there is none.
std::string ErrorExplanation(std::string_view errorText);

}  // namespace tavrel::grade
