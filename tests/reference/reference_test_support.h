// Helpers of the reference database tests: a scratch folder, the mdbtools command-line
// programs, and reference tables in the shape the generator writes.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/mdb/jet4_writer.h"
#include "tools/mdb/reference_source.h"

namespace tavrel::testing {

// The source tree, as the test's environment names it; empty when it does not.
inline std::filesystem::path SourceFolder() {
  const char* source = std::getenv("TAVREL_SOURCE_DIR");
  return source ? std::filesystem::path(source) : std::filesystem::path();
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-reference-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct ToolOutput {
  int status = -1;
  std::string text;
};

// Runs a program with the given arguments and collects its standard output.
inline ToolOutput RunTool(const std::vector<std::string>& arguments) {
  std::string command;
  for (const std::string& argument : arguments) command += ShellQuoted(argument) + " ";
  command += "2>/dev/null";
  ToolOutput output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.text.append(buffer, n);
  output.status = pclose(pipe);
  return output;
}

// The rows of a table as mdb-export prints them, with its C-style escapes undone.
inline std::vector<std::vector<std::string>> ExportRows(const std::filesystem::path& file, const std::string& table) {
  const ToolOutput output = RunTool({"mdb-export", "-H", "-Q", "-e", "-d", "\t", file.string(), table});
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(output.text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells(1);
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\t') {
        cells.emplace_back();
      } else if (line[i] == '\\' && i + 1 < line.size()) {
        const char next = line[++i];
        cells.back() += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
      } else {
        cells.back() += line[i];
      }
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

inline std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// One function row of a group table as the generator writes it; "" is stored as null.
struct FunctionRow {
  std::string name, initials;
  int64_t order;
  std::string result, parameters, description, remarks;
};

using mdb::TextOrNull;

inline mdb::Table GroupTable(const std::string& name, const std::vector<FunctionRow>& rows) {
  mdb::Table table{name, mdb::GroupTableColumns(), {}};
  for (const FunctionRow& row : rows) {
    table.rows.push_back({row.name, TextOrNull(row.initials), row.order, TextOrNull(row.result),
                          TextOrNull(row.parameters), TextOrNull(row.description), TextOrNull(row.remarks)});
  }
  return table;
}

inline mdb::Table ConfigurationTable(const std::string& group_list) {
  return {"配置", {{"分组信息", mdb::ColumnType::kMemo}}, {{TextOrNull(group_list)}}};
}

// A text of the given number of characters, cycling through a few Chinese ones.
inline std::string LongChineseText(size_t characters) {
  static const char* const kCharacters[] = {"海", "龟", "画", "圆", "，", "a", "前", "进"};
  std::string text;
  for (size_t i = 0; i < characters; ++i) text += kCharacters[i % 8];
  return text;
}

}  // namespace tavrel::testing
