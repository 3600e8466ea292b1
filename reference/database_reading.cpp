/*
 * Opens the database through AccessDatabase and reads the reference in two shapes: the group list
 * with each group's function names and initials, and one function's help columns. The first row of
 * the configuration table gives a comma-separated list of table names, each read ordered by the
 * order column, while a help lookup reads a group table in stored order and takes the first row
 * whose name matches byte for byte.
 */
#include "reference/database_reading.h"

#include <string>

#include "reference/access_database.h"

namespace tavrel {

namespace {

constexpr std::string_view kConfigurationTable = "配置";
constexpr std::string_view kGroupListColumn = "分组信息";
constexpr std::string_view kNameColumn = "函数名";
constexpr std::string_view kInitialsColumn = "首拼";
constexpr std::string_view kOrderColumn = "排列";
constexpr std::string_view kResultColumn = "返回值";
constexpr std::string_view kParametersColumn = "参数";
constexpr std::string_view kDescriptionColumn = "说明";
constexpr std::string_view kRemarksColumn = "备注";

}  // namespace

std::optional<std::vector<ReferenceGroup>> ReadReferenceGroups(const std::filesystem::path& file) {
  AccessDatabase database(file);
  if (!database.IsOpen()) return std::nullopt;
  std::vector<ReferenceGroup> groups;
  const auto configuration = database.ReadRows(kConfigurationTable, {std::string(kGroupListColumn)});
  // A file that opened but has no usable configuration still yields an empty vector, not nullopt;
  // nullopt is kept for files that do not open.
  if (!configuration || !configuration->present[0] || configuration->rows.empty()) return groups;
  for (std::string& group_name : SplitAtCommas(configuration->rows.front()[0])) {
    ReferenceGroup group{std::move(group_name), {}};
    const auto rows = database.ReadRows(group.name, {std::string(kNameColumn), std::string(kInitialsColumn)}, kOrderColumn);
    // Without the name column every row would read as an empty name, so the group is kept with no
    // functions instead.
    if (rows && rows->present[0]) {
      for (const auto& row : rows->rows) group.functions.push_back({row[0], row[1]});
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

std::optional<FunctionHelpColumns> ReadFunctionHelp(const std::filesystem::path& file, std::string_view group,
                                                    std::string_view name) {
  AccessDatabase database(file);
  const auto rows = database.ReadRows(
      group, {std::string(kNameColumn), std::string(kInitialsColumn), std::string(kResultColumn),
              std::string(kParametersColumn), std::string(kDescriptionColumn), std::string(kRemarksColumn)});
  if (!rows || !rows->present[0]) return std::nullopt;
  for (const auto& row : rows->rows) {
    // Columns 1 to 5 map, in order, onto initials, result, parameters, description and remarks.
    if (row[0] == name) return FunctionHelpColumns{row[1], row[2], row[3], row[4], row[5]};
  }
  return std::nullopt;
}

}  // namespace tavrel
