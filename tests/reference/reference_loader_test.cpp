// The loader of the function reference: the folder listing, what it makes of odd
// databases, and the databases the build generates.
#include <gtest/gtest.h>

#include <algorithm>

#include "builtins/pinyin.h"
#include "engine/encoding.h"
#include "reference/reference_loader.h"
#include "tests/reference/reference_test_support.h"
#include "tools/mdb/reference_source.h"

namespace tavrel::testing {
namespace {

using mdb::ColumnType;

// Same listing rules as the reference reader: only .mdb in any case, no directories, in byte
// order, and names shown without the extension.
TEST(ReferenceLoaderTest, ListsTheMdbFilesOfAFolder) {
  ScratchFolder folder;
  for (const char* name : {"b.mdb", "A.MDB", "海龟.mdb", "a.mdb.mdb", "c.mdb.txt", "d.mdbx", "mdb", ".mdb"}) {
    WriteFileBytes(folder / name, "");
  }
  std::filesystem::create_directory(folder / "目录.mdb");
  std::vector<std::string> names;
  for (const auto& file : ListReferenceFiles(folder.path())) names.push_back(file.filename().string());
  // Upper-case "A.MDB" comes before "a.mdb.mdb", and the UTF-8 name comes last.
  EXPECT_EQ(names, (std::vector<std::string>{"A.MDB", "a.mdb.mdb", "b.mdb", "海龟.mdb"}));
  EXPECT_TRUE(ListReferenceFiles(folder / "missing").empty());

  const std::pair<const char*, const char*> display_names[] = {
      {"海龟.mdb", "海龟"}, {"A.MDB", "A"}, {"a.mdb.mdb", "a"}, {"x.Mdb", "x"}};
  for (const auto& [file, display] : display_names) EXPECT_EQ(ReferenceDisplayName(file), display) << file;
}

// The configuration decides the groups and their order. A table without 函数名, or a missing table,
// gives a group with no functions.
TEST(ReferenceLoaderTest, ReadsGroupsAsTheConfigurationNamesThem) {
  using T = ColumnType;
  const mdb::Table without_name{"无名", {{"首拼", T::kText}, {"排列", T::kLong}}, {{std::string("A"), int64_t{1}}}};
  const mdb::Table without_order{"无序",
                                 {{"函数名", T::kText}, {"首拼", T::kText}},
                                 {{std::string("乙"), std::string("Y")}, {std::string("甲"), std::string("J")}}};
  const mdb::Table text_order{"文本排列",
                              {{"函数名", T::kText}, {"排列", T::kText}},
                              {{std::string("b"), std::string("b")},
                               {std::string("null"), std::monostate{}},
                               {std::string("a"), std::string("a")}}};
  ScratchFolder folder;
  const auto file = folder / "组.mdb";
  // Empty names between commas stay groups; 缺表 has no table; ABC is found as abc.
  mdb::WriteDatabase(file, {ConfigurationTable(",无名,,缺表,无序,文本排列,abc,"), without_name, without_order, text_order,
                            GroupTable("ABC", {{"大写", "DX", 1, "", "", "", ""}})});
  const auto database = ReadReferenceDatabase(file);
  ASSERT_TRUE(database);
  std::vector<std::string> names;
  for (const auto& group : database->groups) names.push_back(group.name);
  // Seven groups: the leading and inner empty names stay, the trailing one goes, and "abc" keeps
  // the configuration's spelling even though the table is ABC.
  EXPECT_EQ(names, (std::vector<std::string>{"", "无名", "", "缺表", "无序", "文本排列", "abc"}));
  auto functions = [&database](size_t group) {
    std::vector<std::string> texts;
    for (const auto& function : database->groups[group].functions) texts.push_back(function.name + "/" + function.initials);
    return texts;
  };
  EXPECT_TRUE(functions(1).empty()) << "a table without 函数名 lists no functions";
  EXPECT_TRUE(functions(3).empty());
  // Without 排列, functions keep their stored order, so 乙 stays before 甲.
  EXPECT_EQ(functions(4), (std::vector<std::string>{"乙/Y", "甲/J"})) << "without 排列 the stored order";
  // The null text 排列 comes first, then a, then b.
  EXPECT_EQ(functions(5), (std::vector<std::string>{"null/", "a/", "b/"})) << "a text 排列 orders as text";
  EXPECT_EQ(functions(6), std::vector<std::string>{"大写/DX"});

  // Without a configuration, or with an empty one, a database has no groups.
  const auto bare = folder / "空.mdb";
  // A database without 配置 loads, but lists no groups.
  mdb::WriteDatabase(bare, {GroupTable("海龟", {{"前进", "QJ", 1, "", "", "", ""}})});
  const auto bare_database = ReadReferenceDatabase(bare);
  ASSERT_TRUE(bare_database);
  EXPECT_TRUE(bare_database->groups.empty());
  // A 配置 table with no rows also gives no groups.
  mdb::WriteDatabase(bare, {{"配置", {{"分组信息", ColumnType::kMemo}}, {}}, GroupTable("海龟", {})});
  ASSERT_TRUE(ReadReferenceDatabase(bare));
  EXPECT_TRUE(ReadReferenceDatabase(bare)->groups.empty());
}

// Lookup returns the first stored row whose name matches exactly; 排列 plays no part.
TEST(ReferenceLoaderTest, LooksUpTheFirstRowWithTheExactName) {
  using T = ColumnType;
  const mdb::Table few_columns{"少列",
                               {{"函数名", T::kText}, {"说明", T::kMemo}},
                               {{std::string("只有说明"), std::string("说明文字")}}};
  ScratchFolder folder;
  const auto file = folder / "查.mdb";
  mdb::WriteDatabase(file, {ConfigurationTable("海龟,少列"),
                            GroupTable("海龟", {{"前进", "QJ", 2, "", "", "第一行", ""},
                                                {"Abc", "ABC", 1, "", "", "", ""},
                                                {"前进", "QJ", 1, "", "", "第二行", ""}}),
                            few_columns});
  const auto first = LookUpFunctionHelp(file, "海龟", "前进");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->description, "第一行") << "the first stored row, whatever its 排列";
  // A trailing blank or a change of case finds nothing. A missing group or file gives an empty
  // result rather than an error.
  EXPECT_FALSE(LookUpFunctionHelp(file, "海龟", "前进 "));
  EXPECT_FALSE(LookUpFunctionHelp(file, "海龟", "abc"));
  EXPECT_TRUE(LookUpFunctionHelp(file, "海龟", "Abc"));
  EXPECT_FALSE(LookUpFunctionHelp(file, "缺组", "前进"));
  EXPECT_FALSE(LookUpFunctionHelp(folder / "缺.mdb", "海龟", "前进"));

  const auto partial = LookUpFunctionHelp(file, "少列", "只有说明");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->description, "说明文字");
  // A table holding only 函数名 and 说明 still gives help, with the other columns empty.
  EXPECT_EQ(partial->initials + partial->result + partial->parameters + partial->remarks, "");
}

// Every .txt source must have a generated .mdb of the same name whose groups, functions and help
// columns match the parsed source.
TEST(GeneratedReferenceTest, DatabasesHoldTheirSources) {
  if (SourceFolder().empty()) GTEST_SKIP() << "TAVREL_SOURCE_DIR is not set, so the sources cannot be found";
  const std::filesystem::path sources = SourceFolder() / "data" / "reference";
  const std::filesystem::path generated = TAVREL_REFERENCE_FOLDER;
  std::vector<std::string> source_names, database_names;
  for (const auto& entry : std::filesystem::directory_iterator(sources)) {
    if (entry.path().extension() == ".txt") source_names.push_back(entry.path().stem().string());
  }
  for (const auto& file : ListReferenceFiles(generated)) database_names.push_back(ReferenceDisplayName(file));
  std::sort(source_names.begin(), source_names.end());
  std::sort(database_names.begin(), database_names.end());
  ASSERT_FALSE(source_names.empty());
  // Both lists are sorted before comparing, so the order of the directory listing does not matter.
  EXPECT_EQ(database_names, source_names);

  auto initials = [](std::string_view name) { return CapitalInitials(Utf8ToGbk(name)); };
  for (const std::string& name : source_names) {
    SCOPED_TRACE(name);
    const auto source = mdb::ParseReferenceSource(ReadFileBytes(sources / (name + ".txt")));
    const auto file = generated / (name + ".mdb");
    const auto database = ReadReferenceDatabase(file);
    ASSERT_TRUE(database);
    EXPECT_EQ(database->display_name, name);
    ASSERT_EQ(database->groups.size(), source.groups.size());
    for (size_t g = 0; g < source.groups.size(); ++g) {
      const auto& expected = source.groups[g];
      const auto& actual = database->groups[g];
      EXPECT_EQ(actual.name, expected.name);
      ASSERT_EQ(actual.functions.size(), expected.functions.size()) << expected.name;
      for (size_t f = 0; f < expected.functions.size(); ++f) {
        const auto& function = expected.functions[f];
        // Initials come from the source when it gives them; otherwise they are worked out from the
        // GBK form of the name.
        const std::string function_initials = function.initials ? *function.initials : initials(function.name);
        EXPECT_EQ(actual.functions[f].name, function.name);
        EXPECT_EQ(actual.functions[f].initials, function_initials);
        const auto help = LookUpFunctionHelp(file, expected.name, function.name);
        ASSERT_TRUE(help) << function.name;
        EXPECT_EQ(help->initials, function_initials);
        EXPECT_EQ(help->result, function.result);
        EXPECT_EQ(help->parameters, function.parameters);
        EXPECT_EQ(help->description, function.description);
        EXPECT_EQ(help->remarks, function.remarks);
      }
    }
  }
}

}  // namespace
}  // namespace tavrel::testing
