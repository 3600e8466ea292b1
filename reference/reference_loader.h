// The function reference: the Access databases in the run directory's "函数库" folder,
// each holding the table 配置 (its first row's 分组信息 names the groups, separated by ",")
// and one table per group with the columns 函数名, 首拼, 排列, 返回值, 参数, 说明 and 备注.
// No SQL text is ever built, so a name holding quotes or brackets is just a name.
//
// Nothing here reports an error or throws: a database, table or column that cannot be read
// is left out, and a missing or null text reads as "". The databases are read through an
// IsolatedReader, so a damaged database, or a reader program that is missing or crashes,
// merely makes the database unreadable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reference/isolated_reader.h"
#include "reference/reference_entries.h"

namespace tavrel {

// The ".mdb" files of the folder (the extension in any case; only regular files), sorted
// by name with ASCII letters compared case-blind, the order in which Windows lists a
// folder. Empty when the folder is missing.
std::vector<std::filesystem::path> ListReferenceFiles(const std::filesystem::path& folder);

// The display name of a database file: its file name up to the first ".mdb" (ASCII case
// ignored).
std::string ReferenceDisplayName(const std::filesystem::path& file);

// One database: its groups as 配置's first row names them and each group's functions.
// A group whose table cannot be read is kept without functions; a database without a
// readable 配置 has no groups. nullopt when the file cannot be read as a database.
std::optional<ReferenceDatabase> ReadReferenceDatabase(const std::filesystem::path& file,
                                                       const IsolatedReader& reader = IsolatedReader());

// Every database of the folder in ListReferenceFiles order, unreadable files left out.
std::vector<ReferenceDatabase> LoadReferenceDatabases(const std::filesystem::path& folder,
                                                      const IsolatedReader& reader = IsolatedReader());

// The help columns of the first stored row of the group's table whose 函数名 equals name
// byte for byte. nullopt when the database, the table, its 函数名 column or the row is
// missing, or the database cannot be read.
std::optional<FunctionHelpColumns> LookUpFunctionHelp(const std::filesystem::path& database_file,
                                                      std::string_view group, std::string_view name,
                                                      const IsolatedReader& reader = IsolatedReader());

}  // namespace tavrel
