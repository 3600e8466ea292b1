// Reads the function reference out of one database file, in this process, through libmdb.
// Only tavrel-reference-reader calls these: a damaged file may crash libmdb or keep it busy
// for ever, and the program must not go down with it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "reference/reference_entries.h"

namespace tavrel {

// The groups as the first row of 配置 names them in 分组信息, each with the 函数名 and 首拼
// of its table's rows ordered by 排列. A group whose table or 函数名 column cannot be read
// is kept without functions; a database without a readable 配置 has no groups. nullopt
// when the file cannot be opened as a database.
std::optional<std::vector<ReferenceGroup>> ReadReferenceGroups(const std::filesystem::path& file);

// The help columns of the first stored row of the group's table whose 函数名 equals name
// byte for byte; a missing column reads as "". nullopt when the database, the table, its
// 函数名 column or the row is missing.
std::optional<FunctionHelpColumns> ReadFunctionHelp(const std::filesystem::path& file, std::string_view group,
                                                    std::string_view name);

}  // namespace tavrel
