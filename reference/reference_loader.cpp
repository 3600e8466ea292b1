/*
 * Finds the reference database files in a folder, derives their display names, and loads each
 * through an IsolatedReader, keeping only those whose groups read back; help lookups go straight
 * to the reader.
 */
#include "reference/reference_loader.h"

#include <algorithm>
#include <system_error>

#include "reference/ascii_case.h"

namespace tavrel {

std::vector<std::filesystem::path> ListReferenceFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return files;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    // An error while advancing ends the listing with the files found so far instead of discarding
    // them.
    if (error) break;
    const std::string name = it->path().filename().string();
    // A name must be longer than its extension, so a file called just ".mdb" is skipped.
    if (name.size() <= 4 || !AsciiCaseEqual(std::string_view(name).substr(name.size() - 4), ".mdb")) continue;
    std::error_code status_error;
    if (!it->is_regular_file(status_error)) continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::string x = a.filename().string();
    const std::string y = b.filename().string();
    if (AsciiCaseLess(x, y)) return true;
    if (AsciiCaseLess(y, x)) return false;
    // Names equal apart from ASCII case fall back to a byte comparison so the order stays strict,
    // e.g. "A.mdb" before "a.mdb".
    return x < y;
  });
  return files;
}

std::string ReferenceDisplayName(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  // The scan runs from the front, so "x.mdb.mdb" shows as "x" and "Lib.MDB.bak" as "Lib"; a name
  // without the extension is shown whole.
  for (size_t i = 0; i + 4 <= name.size(); ++i) {
    if (AsciiCaseEqual(std::string_view(name).substr(i, 4), ".mdb")) return name.substr(0, i);
  }
  return name;
}

std::optional<ReferenceDatabase> ReadReferenceDatabase(const std::filesystem::path& file, const IsolatedReader& reader) {
  auto groups = reader.ReadGroups(file);
  if (!groups) return std::nullopt;
  return ReferenceDatabase{ReferenceDisplayName(file), file, std::move(*groups)};
}

std::vector<ReferenceDatabase> LoadReferenceDatabases(const std::filesystem::path& folder, const IsolatedReader& reader) {
  std::vector<ReferenceDatabase> databases;
  for (const auto& file : ListReferenceFiles(folder)) {
    if (auto database = ReadReferenceDatabase(file, reader)) databases.push_back(std::move(*database));
  }
  return databases;
}

std::optional<FunctionHelpColumns> LookUpFunctionHelp(const std::filesystem::path& database_file,
                                                      std::string_view group, std::string_view name,
                                                      const IsolatedReader& reader) {
  return reader.ReadHelp(database_file, group, name);
}

}  // namespace tavrel
