// The reader of the function reference: the help text, the folder listing, what it makes
// of odd or damaged databases, the databases the build generates, and real Access files.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "builtins/pinyin.h"
#include "engine/encoding.h"
#include "tests/reference/reference_test_support.h"
#include "tools/mdb/reference_source.h"
#include "workbench/reference_database.h"

namespace tavrel::testing {
namespace {

using mdb::ColumnType;

// SplitAtCommas splits at every comma and then drops the last piece if it is empty. So "a,b,"
// gives a and b, "," gives one empty piece, and "" gives none. Blanks are kept as they are.
TEST(ReferenceDatabaseTest, SplitsAtCommasLikeTheSplitBuiltin) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"", {}},
      {"海龟", {"海龟"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,b,", {"a", "b"}},
      {",", {""}},
      {" ", {" "}},
  };
  for (const auto& [text, pieces] : cases) EXPECT_EQ(SplitAtCommas(text), pieces) << '"' << text << '"';
}

// The help text uses CRLF line breaks. It opens with the name, 首拼 and group, then gives the call
// format with <有返回值> and the parameters in parentheses. A result section follows, then the
// parameter count, the description, and the remarks.
TEST(ReferenceDatabaseTest, BuildsTheHelpText) {
  const FunctionHelpColumns with_result{"QWBCD", "文本的长度", "文本", "  文本：要量长度的文本。", "一个汉字算两个字节"};
  EXPECT_EQ(BuildFunctionHelp("取文本长度", "文本操作", with_result),
            "  取文本长度    首拼：QWBCD    所属函数组：文本操作\r\n\r\n"
            "【调用格式】\r\n\r\n"
            "  <有返回值> 取文本长度 (文本)\r\n\r\n"
            "〖返回值〗\r\n\r\n"
            "  文本的长度\r\n\r\n"
            "\r\n『参数说明』   参数个数：1\r\n\r\n"
            "  文本：要量长度的文本。"
            "\r\n\r\n『备注』\r\n\r\n"
            "  一个汉字算两个字节");

  // With a blank result, the call format says <无返回值> and the 〖返回值〗 section is left out entirely.
  // An empty description and empty remarks still keep their headings and the two-blank indent.
  const FunctionHelpColumns without_result{"QJ", "", "", "", ""};
  EXPECT_EQ(BuildFunctionHelp("前进", "海龟", without_result),
            "  前进    首拼：QJ    所属函数组：海龟\r\n\r\n"
            "【调用格式】\r\n\r\n"
            "  <无返回值> 前进 ()\r\n\r\n"
            "\r\n『参数说明』   参数个数：0\r\n\r\n"
            "\r\n\r\n『备注』\r\n\r\n"
            "  ");
}

TEST(ReferenceDatabaseTest, CountsParametersAndSeesBlankResults) {
  // The count is the number of pieces SplitAtCommas gives, so "a,,b" counts 3, while "a,b," and
  // ",a" each count 2.
  const std::pair<const char*, const char*> counts[] = {
      {"", "0"}, {"a", "1"}, {"半径,填充", "2"}, {"a,,b", "3"}, {",a", "2"}, {"a,b,", "2"}, {" ", "1"},
  };
  for (const auto& [parameters, count] : counts) {
    const std::string help = BuildFunctionHelp("f", "g", {"", "", parameters, "", ""});
    EXPECT_NE(help.find(std::string("参数个数：") + count + "\r\n"), std::string::npos) << '"' << parameters << '"';
  }
  // Blanks are the ASCII blank and the ideographic space, as for the trimming built-ins.
  for (const char* blank : {"", "  ", "\u3000", " \u3000 "}) {
    // Only the result column is varied here, so a result of nothing but blanks counts as no result
    // at all.
    const std::string help = BuildFunctionHelp("f", "g", {"", blank, "", "", ""});
    EXPECT_NE(help.find("  <无返回值> f ()"), std::string::npos) << '"' << blank << '"';
    EXPECT_EQ(help.find("〖返回值〗"), std::string::npos) << '"' << blank << '"';
  }
  // A result that is not blank is printed untrimmed, so " 有" after the two-blank indent shows as
  // three blanks and then 有.
  EXPECT_NE(BuildFunctionHelp("f", "g", {"", " 有", "", "", ""}).find("〖返回值〗\r\n\r\n   有\r\n\r\n"), std::string::npos);
}

// Only files whose extension is .mdb in any case are listed. "c.mdb.txt", "d.mdbx", "mdb", ".mdb"
// and the directory 目录.mdb are all left out.
TEST(ReferenceDatabaseTest, ListsTheMdbFilesOfAFolder) {
  ScratchFolder folder;
  for (const char* name : {"b.mdb", "A.MDB", "海龟.mdb", "a.mdb.mdb", "c.mdb.txt", "d.mdbx", "mdb", ".mdb"}) {
    WriteFileBytes(folder / name, "");
  }
  std::filesystem::create_directory(folder / "目录.mdb");
  std::vector<std::string> names;
  for (const auto& file : ListReferenceFiles(folder.path())) names.push_back(file.filename().string());
  // The expected list is in byte order of the names, so "A.MDB" comes before "a.mdb.mdb", and the
  // UTF-8 name 海龟 comes after the ASCII ones.
  EXPECT_EQ(names, (std::vector<std::string>{"A.MDB", "a.mdb.mdb", "b.mdb", "海龟.mdb"}));
  // A missing folder gives an empty list instead of an error.
  EXPECT_TRUE(ListReferenceFiles(folder / "missing").empty());

  const std::pair<const char*, const char*> display_names[] = {
      {"海龟.mdb", "海龟"}, {"A.MDB", "A"}, {"a.mdb.mdb", "a"}, {"x.Mdb", "x"}};
  // "a.mdb.mdb" shows as "a", so the display name drops more than the final extension.
  for (const auto& [file, display] : display_names) EXPECT_EQ(ReferenceDisplayName(file), display) << file;
}

// Checks how the configuration row decides the groups, how a table with missing, absent or
// text-typed 函数名/排列 columns is listed, and that without a configuration there are no groups.
TEST(ReferenceDatabaseTest, ReadsGroupsAsTheConfigurationNamesThem) {
  using T = ColumnType;
  // This table has 首拼 and 排列 but no 函数名 column.
  const mdb::Table without_name{"无名", {{"首拼", T::kText}, {"排列", T::kLong}}, {{std::string("A"), int64_t{1}}}};
  const mdb::Table without_order{"无序",
                                 {{"函数名", T::kText}, {"首拼", T::kText}},
                                 {{std::string("乙"), std::string("Y")}, {std::string("甲"), std::string("J")}}};
  // Here 排列 is a text column, and one row leaves it null.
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
  // The configuration ",无名,,缺表,无序,文本排列,abc," gives seven groups: the trailing empty piece is
  // dropped, the leading and inner ones stay. Each group keeps the configuration's spelling,
  // "abc", rather than the table's "ABC".
  EXPECT_EQ(names, (std::vector<std::string>{"", "无名", "", "缺表", "无序", "文本排列", "abc"}));
  auto functions = [&database](size_t group) {
    std::vector<std::string> texts;
    for (const auto& function : database->groups[group].functions) texts.push_back(function.name + "/" + function.initials);
    return texts;
  };
  EXPECT_TRUE(functions(1).empty()) << "a table without 函数名 lists no functions";
  EXPECT_TRUE(functions(3).empty());
  EXPECT_EQ(functions(4), (std::vector<std::string>{"乙/Y", "甲/J"})) << "without 排列 the stored order";
  // The null 排列 sorts before any text, and the texts sort as text, so a comes before b.
  EXPECT_EQ(functions(5), (std::vector<std::string>{"null/", "a/", "b/"})) << "a text 排列 orders as text";
  EXPECT_EQ(functions(6), std::vector<std::string>{"大写/DX"});

  // Without a configuration, or with an empty one, a database has no groups.
  const auto bare = folder / "空.mdb";
  mdb::WriteDatabase(bare, {GroupTable("海龟", {{"前进", "QJ", 1, "", "", "", ""}})});
  const auto bare_database = ReadReferenceDatabase(bare);
  ASSERT_TRUE(bare_database);
  EXPECT_TRUE(bare_database->groups.empty());
  // A configuration table with no rows is read successfully but yields no groups, even though a
  // group table exists.
  mdb::WriteDatabase(bare, {{"配置", {{"分组信息", ColumnType::kMemo}}, {}}, GroupTable("海龟", {})});
  ASSERT_TRUE(ReadReferenceDatabase(bare));
  EXPECT_TRUE(ReadReferenceDatabase(bare)->groups.empty());
}

// Checks that lookup takes the first stored row whose name matches exactly, and that a table
// missing some columns still gives help.
TEST(ReferenceDatabaseTest, LooksUpTheFirstRowWithTheExactName) {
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
  // Lookup goes by stored row order, not by 排列, so the row with 排列 2 is found before the one with
  // 排列 1.
  const auto first = LookUpFunctionHelp(file, "海龟", "前进");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->description, "第一行") << "the first stored row, whatever its 排列";
  // Names must match exactly: a trailing blank or a different case finds nothing. An unknown group
  // or a missing file gives an empty result, not an error.
  EXPECT_FALSE(LookUpFunctionHelp(file, "海龟", "前进 "));
  EXPECT_FALSE(LookUpFunctionHelp(file, "海龟", "abc"));
  EXPECT_TRUE(LookUpFunctionHelp(file, "海龟", "Abc"));
  EXPECT_FALSE(LookUpFunctionHelp(file, "缺组", "前进"));
  EXPECT_FALSE(LookUpFunctionHelp(folder / "缺.mdb", "海龟", "前进"));

  const auto partial = LookUpFunctionHelp(file, "少列", "只有说明");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->description, "说明文字");
  // Columns the table lacks read as empty strings.
  EXPECT_EQ(partial->initials + partial->result + partial->parameters + partial->remarks, "");
}

// Checks that empty, non-database, truncated and damaged files neither crash nor hide a good
// database in the same folder.
TEST(ReferenceDatabaseTest, DamagedDatabasesAreLeftOutWithoutHarm) {
  ScratchFolder folder;
  const auto good = folder / "好.mdb";
  mdb::WriteDatabase(good, {ConfigurationTable("海龟,画图"), GroupTable("海龟", {{"前进", "QJ", 1, "", "距离", "", ""}}),
                            GroupTable("画图", {{"画圆", "HY", 1, "", "半径", LongChineseText(500), ""}})});
  const std::string bytes = ReadFileBytes(good);
  WriteFileBytes(folder / "空.mdb", "");
  WriteFileBytes(folder / "文字.mdb", "这不是数据库");
  WriteFileBytes(folder / "半截.mdb", bytes.substr(0, bytes.size() / 2));
  // A table definition that points its usage map at a row that does not exist makes libmdb
  // read far outside its buffers.
  std::string bad_maps = bytes;
  // Every 4096-byte page from page 3 on whose first byte is 0x02 gets one byte changed at offset
  // 55.
  for (size_t page = 3; page < bad_maps.size() / 4096; ++page) {
    if (bad_maps[page * 4096] == 0x02) bad_maps[page * 4096 + 55] = static_cast<char>(0xC1);
  }
  WriteFileBytes(folder / "坏表.mdb", bad_maps);

  // Loading the whole folder must return normally, and the good file must still have both groups
  // and their functions.
  const auto databases = LoadReferenceDatabases(folder.path());
  const auto loaded = std::find_if(databases.begin(), databases.end(), [](const auto& d) { return d.display_name == "好"; });
  ASSERT_NE(loaded, databases.end());
  ASSERT_EQ(loaded->groups.size(), 2u);
  EXPECT_EQ(loaded->groups[1].functions.at(0).name, "画圆");
  // The empty file and the text file must be left out. For the truncated and damaged copies, only
  // a normal return is required.
  for (const auto& database : databases) {
    EXPECT_NE(database.display_name, "空");
    EXPECT_NE(database.display_name, "文字");
  }
  EXPECT_FALSE(LookUpFunctionHelp(folder / "坏表.mdb", "海龟", "前进"));

  // Bytes changed at random anywhere past the first page.
  std::mt19937 random(20240501);
  for (int round = 0; round < 40; ++round) {
    std::string damaged = bytes;
    // Four random bytes are written at offsets from 4096 to the end, so page 0 is never touched.
    // Any result is accepted; reading and looking up every listed function only has to return.
    for (int k = 0; k < 4; ++k) damaged[4096 + random() % (damaged.size() - 4096)] = static_cast<char>(random());
    WriteFileBytes(folder / "乱.mdb", damaged);
    if (const auto database = ReadReferenceDatabase(folder / "乱.mdb")) {
      for (const auto& group : database->groups) {
        for (const auto& function : group.functions) LookUpFunctionHelp(folder / "乱.mdb", group.name, function.name);
      }
    }
  }
}

// The path comes from TAVREL_SOURCE_DIR, or is empty when that is unset, in which case the tests
// that need it skip.
std::filesystem::path SourceFolder() {
  const char* source = std::getenv("TAVREL_SOURCE_DIR");
  return source ? std::filesystem::path(source) : std::filesystem::path();
}

// Each .txt source under data/reference must have a generated .mdb with the same display name, and
// every group, function and help column must match what ParseReferenceSource reads.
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
  // The two sorted name lists must be equal, so there is no source without a database and no
  // database without a source.
  EXPECT_EQ(database_names, source_names);

  // When a source gives no initials, they are expected from the name converted to GBK and passed
  // to CapitalInitials.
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

// Real files made by Microsoft Access, kept beside the repository.
class AccessFixtureTest : public ::testing::Test {
 protected:
  // Skips when TAVREL_SOURCE_DIR is unset or when shared/fixtures/access beside the source folder
  // is missing. Otherwise folder_ points at that folder.
  void SetUp() override {
    if (SourceFolder().empty()) GTEST_SKIP() << "TAVREL_SOURCE_DIR is not set, so the Access fixtures cannot be found";
    folder_ = SourceFolder() / ".." / "shared" / "fixtures" / "access";
    if (!std::filesystem::is_directory(folder_)) GTEST_SKIP() << "no Access fixtures at " << folder_;
  }
  std::filesystem::path folder_;
};

TEST_F(AccessFixtureTest, ReadsAJet3File) {
  AccessDatabase database(folder_ / "nwind.mdb");
  ASSERT_TRUE(database.IsOpen());
  const auto tables = database.TableNames();
  for (const char* table : {"Customers", "Employees", "Products"}) {
    EXPECT_NE(std::find(tables.begin(), tables.end(), table), tables.end()) << table;
  }
  // The table name matches regardless of case. The missing column shows up as false in present and
  // reads as "". Rows are ordered by CustomerID.
  const auto customers = database.ReadRows("customers", {"CustomerID", "CompanyName", "NoSuchColumn"}, "CustomerID");
  ASSERT_TRUE(customers);
  EXPECT_EQ(customers->present, (std::vector<bool>{true, true, false}));
  ASSERT_EQ(customers->rows.size(), 91u);
  EXPECT_EQ(customers->rows[0], (std::vector<std::string>{"ALFKI", "Alfreds Futterkiste", ""}));

  const auto employees = database.ReadRows("Employees", {"LastName", "Notes"}, "EmployeeID");
  ASSERT_TRUE(employees);
  ASSERT_EQ(employees->rows.size(), 9u);
  EXPECT_EQ(employees->rows[0][0], "Davolio");
  // Notes is a long text, so only its opening words are compared.
  EXPECT_TRUE(employees->rows[0][1].starts_with("Education includes a BA in psychology")) << employees->rows[0][1];

  // UnitPrice is a currency column: ordered by value, not by text.
  const auto products = database.ReadRows("Products", {"ProductName", "UnitPrice"}, "UnitPrice");
  ASSERT_TRUE(products);
  ASSERT_EQ(products->rows.size(), 77u);
  EXPECT_EQ(products->rows[0][0], "Geitost");
  EXPECT_EQ(products->rows[1][0], "Guaraná Fantástica");
  // An unknown table gives an empty result.
  EXPECT_FALSE(database.ReadRows("NoSuchTable", {"A"}));
}

TEST_F(AccessFixtureTest, ReadsJet3TextsInTheCodePageTheFileRecords) {
  // The code page sits enciphered at 0x3C of page 0; the key stream is fixed, so changing
  // the recorded 1252 (E4 04) into 936 (A8 03) means flipping the bits that differ.
  std::string bytes = ReadFileBytes(folder_ / "nwind.mdb");
  bytes[0x3C] = static_cast<char>(bytes[0x3C] ^ (0xE4 ^ 0xA8));
  bytes[0x3D] = static_cast<char>(bytes[0x3D] ^ (0x04 ^ 0x03));
  ScratchFolder folder;
  WriteFileBytes(folder / "chinese.mdb", bytes);
  // Jet 3 text is decoded with the code page the file records, so the patched file must read in
  // 936.
  AccessDatabase database(folder / "chinese.mdb");
  ASSERT_TRUE(database.IsOpen());
  const auto products = database.ReadRows("Products", {"ProductName"}, "UnitPrice");
  ASSERT_TRUE(products);
  ASSERT_EQ(products->rows.size(), 77u);
  // "Fantástica" in code page 1252 bytes: "á" and "s" together are 醩 in code page 936.
  EXPECT_TRUE(products->rows[1][0].ends_with("Fant醩tica")) << products->rows[1][0];
}

// Reads a Jet 4 file: one table with six rows ordered by IDCol. Only the first 8 characters of the
// long text in row six are compared.
TEST_F(AccessFixtureTest, ReadsAJet4File) {
  AccessDatabase database(folder_ / "DateTestDatabase.mdb");
  ASSERT_TRUE(database.IsOpen());
  EXPECT_EQ(database.TableNames(), std::vector<std::string>{"DateTest"});
  const auto rows = database.ReadRows("DateTest", {"IDCol", "LongTextCol", "ShortTextCol"}, "IDCol");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rows.size(), 6u);
  EXPECT_EQ(rows->rows[0], (std::vector<std::string>{"1", "Hello", "Hello"}));
  EXPECT_EQ(rows->rows[5][0], "6");
  EXPECT_EQ(rows->rows[5][1].substr(0, 8), "New line");
  EXPECT_EQ(rows->rows[5][2], "No new line");
}

TEST_F(AccessFixtureTest, OtherAccessFilesInTheFolderHaveNoGroups) {
  // Under the reference folder's name pattern every fixture is a database without 配置:
  // listed without groups, or left out where libmdb cannot read it (ACE files), never a crash.
  ScratchFolder folder;
  std::filesystem::copy_file(folder_ / "nwind.mdb", folder / "nwind.mdb");
  std::filesystem::copy_file(folder_ / "DateTestDatabase.mdb", folder / "DateTestDatabase.mdb");
  // The .accdb copy is renamed to .mdb so the listing includes it.
  std::filesystem::copy_file(folder_ / "ASampleDatabase.accdb", folder / "ASampleDatabase.mdb");
  const auto databases = LoadReferenceDatabases(folder.path());
  // At least the two Jet files must load; the renamed file may be left out.
  EXPECT_GE(databases.size(), 2u);
  for (const auto& database : databases) EXPECT_TRUE(database.groups.empty()) << database.display_name;

  // The ACE file is opened directly. Only if libmdb opens it must every table answer a read of
  // "Asset No", whether or not that column exists.
  AccessDatabase ace(folder_ / "ASampleDatabase.accdb");
  if (ace.IsOpen()) {
    for (const std::string& table : ace.TableNames()) EXPECT_TRUE(ace.ReadRows(table, {"Asset No"})) << table;
  }
}

}  // namespace
}  // namespace tavrel::testing
