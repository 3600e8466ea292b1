// tavrel-webdata READER FOLDER OUTPUT.json: writes the page's reference data. READER is
// tavrel-reference-reader and FOLDER the run directory's 函数库; the databases are read in
// the workbench's order, so the page's completion list and reference tree are the
// workbench's. The output, every text UTF-8:
//   {"keywords": [...], "builtins": [...],
//    "databases": [{"name": ..., "groups": [{"name": ...,
//                   "functions": [{"name": ..., "initials": ..., "help": ...}]}]}]}
// keywords and builtins are the names the editor colours, folded as the registry keeps
// them (ASCII in lower case).
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/groups.h"
#include "engine/builtin_groups.h"
#include "engine/encoding.h"
#include "engine/registry.h"
#include "reference/function_help.h"
#include "reference/reference_loader.h"
#include "turtle_core/turtle_group.h"

namespace {

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': json += "\\\""; break;
      case '\\': json += "\\\\"; break;
      case '\n': json += "\\n"; break;
      case '\r': json += "\\r"; break;
      case '\t': json += "\\t"; break;
      default:
        if (c < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          json += "\\u00";
          json += kHex[c >> 4];
          json += kHex[c & 15];
        } else {
          json += static_cast<char>(c);
        }
    }
  }
  return json + "\"";
}

// A list of code page 936 names as a JSON array of UTF-8 texts.
std::string NameArray(const std::vector<std::string>& gbkNames) {
  std::string json = "[";
  for (size_t i = 0; i < gbkNames.size(); ++i) {
    if (i) json += ",";
    json += JsonString(tavrel::GbkToUtf8(gbkNames[i]));
  }
  return json + "]";
}

// The turtle group's names, from its table; its handlers draw, and only the names matter.
#define TAVREL_ROW_NAME(name, handler) name,
constexpr const char* kTurtleNames[] = {TAVREL_TURTLE_ROWS(TAVREL_ROW_NAME, TAVREL_ROW_NAME)};
#undef TAVREL_ROW_NAME

std::string NamesJson() {
  std::vector<std::string> keywords;
  for (std::string_view name : tavrel::FlowKeywordNames()) keywords.emplace_back(name);
  tavrel::RegisterCoreBuiltins();
  std::vector<std::string> builtins;
  for (const tavrel::RegistryEntry& entry : tavrel::RegistryEntries()) builtins.push_back(entry.name);
  for (const char* name : kTurtleNames) builtins.emplace_back(name);
  return "\"keywords\":" + NameArray(keywords) + ",\n\"builtins\":" + NameArray(builtins);
}

std::string DatabasesJson(const std::filesystem::path& folder, const tavrel::IsolatedReader& reader) {
  std::string json = "\"databases\":[";
  bool firstDatabase = true;
  for (const tavrel::ReferenceDatabase& database : tavrel::LoadReferenceDatabases(folder, reader)) {
    json += firstDatabase ? "\n" : ",\n";
    firstDatabase = false;
    json += "{\"name\":" + JsonString(database.display_name) + ",\"groups\":[";
    for (size_t g = 0; g < database.groups.size(); ++g) {
      const tavrel::ReferenceGroup& group = database.groups[g];
      json += g ? ",\n" : "\n";
      json += "{\"name\":" + JsonString(group.name) + ",\"functions\":[";
      for (size_t f = 0; f < group.functions.size(); ++f) {
        const tavrel::ReferenceFunction& function = group.functions[f];
        const auto help = tavrel::LookUpFunctionHelp(database.file, group.name, function.name, reader);
        json += f ? ",\n" : "\n";
        json += "{\"name\":" + JsonString(function.name) + ",\"initials\":" + JsonString(function.initials);
        json += ",\"help\":" + JsonString(help ? tavrel::BuildFunctionHelp(function.name, group.name, *help) : "") + "}";
      }
      json += "]}";
    }
    json += "]}";
  }
  return json + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: tavrel-webdata READER FOLDER OUTPUT.json\n";
    return 2;
  }
  const tavrel::IsolatedReader reader(argv[1]);
  const std::string json = "{" + NamesJson() + ",\n" + DatabasesJson(argv[2], reader) + "}\n";
  std::ofstream out(argv[3], std::ios::binary);
  out << json;
  out.close();
  if (!out) {
    std::cerr << argv[3] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
