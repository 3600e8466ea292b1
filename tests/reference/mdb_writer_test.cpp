// The Jet 4 writer, judged by two readers: ours (libmdb through the reference functions)
// and the mdbtools command-line programs.
#include <gtest/gtest.h>

#include "tests/reference/reference_test_support.h"
#include "reference/access_database.h"
#include "reference/reference_loader.h"

namespace tavrel::testing {
namespace {

using mdb::ColumnType;

// Splits tool output at each newline and drops empty lines, so a trailing newline adds no entry. A
// carriage return before a newline would stay in the line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Lists the seven cells of a FunctionRow in the column order that ExportRows returns them. The
// order number becomes decimal text, so 3 becomes "3".
std::vector<std::string> ExpectedCells(const FunctionRow& row) {
  return {row.name, row.initials, std::to_string(row.order), row.result, row.parameters, row.description, row.remarks};
}

// Writes a configuration table and three groups, then checks the file twice: once through our
// reader (ReadReferenceDatabase for names and order, LookUpFunctionHelp for each row's help
// columns) and once through mdbtools (ExportRows, mdb-tables, mdb-schema). The third group's name
// holds a quote and a space, and its parameters hold an empty piece between commas.
TEST(Jet4WriterTest, RoundTripsThroughOurReaderAndMdbtools) {
  // Long memo texts take each way a memo can be stored: in the row, in one long-value
  // row, and as a chain of long-value pages (3000 characters are 6000 bytes of UCS-2).
  const std::vector<std::pair<std::string, std::vector<FunctionRow>>> groups = {
      {"海龟移动",
       {{"前进", "QJ", 1, "", "距离", "  距离：步数", "短的备注"},
        {"左转", "ZZ", 2, "", "角度", LongChineseText(600), LongChineseText(3000)},
        {"取横坐标", "QHZB", 3, "海龟的横坐标", "", "", ""}}},
      {"画图形",
       {{"画圆", "HY", 1, "", "半径,填充", "第一行\r\n\t第二行 \"引号\" 与 \\ 反斜杠", "备注"}}},
      {"引号'组 与空格", {{"它's", "TS", 1, "", "a,,b", "", ""}}},
  };
  // The configuration row names the groups, separated by commas, in the order the reader must
  // return them. Each later table must match one of those names.
  std::vector<mdb::Table> tables = {ConfigurationTable("海龟移动,画图形,引号'组 与空格")};
  for (const auto& [name, rows] : groups) tables.push_back(GroupTable(name, rows));
  ScratchFolder folder;
  const auto file = folder / "参考.mdb";
  // The file is written first, and then BuildDatabase must give the same bytes for the same
  // tables. So building is deterministic, and the file holds exactly what was built.
  mdb::WriteDatabase(file, tables);
  EXPECT_EQ(mdb::BuildDatabase(tables), ReadFileBytes(file)) << "the same tables give the same bytes";

  const auto database = ReadReferenceDatabase(file);
  ASSERT_TRUE(database);
  // The display name is the file name without ".mdb", so "参考.mdb" shows as "参考".
  EXPECT_EQ(database->display_name, "参考");
  ASSERT_EQ(database->groups.size(), groups.size());
  for (size_t g = 0; g < groups.size(); ++g) {
    const auto& [name, rows] = groups[g];
    SCOPED_TRACE(name);
    EXPECT_EQ(database->groups[g].name, name);
    ASSERT_EQ(database->groups[g].functions.size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(database->groups[g].functions[r].name, rows[r].name);
      EXPECT_EQ(database->groups[g].functions[r].initials, rows[r].initials);
      // A fresh lookup by group and function name runs for every row. It covers the 600- and
      // 3000-character memos, so each memo storage path is read back in full.
      const auto help = LookUpFunctionHelp(file, name, rows[r].name);
      ASSERT_TRUE(help) << rows[r].name;
      EXPECT_EQ(help->initials, rows[r].initials);
      EXPECT_EQ(help->result, rows[r].result);
      EXPECT_EQ(help->parameters, rows[r].parameters);
      EXPECT_EQ(help->description, rows[r].description);
      EXPECT_EQ(help->remarks, rows[r].remarks);
    }
    std::vector<std::vector<std::string>> expected;
    for (const FunctionRow& row : rows) expected.push_back(ExpectedCells(row));
    // mdbtools must see the same cells in the same row order, with the memo texts unchanged.
    EXPECT_EQ(ExportRows(file, name), expected);
  }

  EXPECT_EQ(ExportRows(file, "配置"), (std::vector<std::vector<std::string>>{{"海龟移动,画图形,引号'组 与空格"}}));
  // The user tables are listed in the order they were written, with the configuration table first.
  EXPECT_EQ(Lines(RunTool({"mdb-tables", "-1", file.string()}).text),
            (std::vector<std::string>{"配置", "海龟移动", "画图形", "引号'组 与空格"}));
  // With -S the system tables are listed too, and the catalog MSysObjects must come first.
  EXPECT_EQ(Lines(RunTool({"mdb-tables", "-1", "-S", file.string()}).text).front(), "MSysObjects");
  // The schema shows how each column type was declared: texts as Text (255), 排列 as Long Integer,
  // 说明 and 备注 as memos.
  const std::string schema = RunTool({"mdb-schema", "-T", "海龟移动", file.string()}).text;
  EXPECT_NE(schema.find("CREATE TABLE [海龟移动]\n (\n"
                        "\t[函数名]\t\t\tText (255), \n"
                        "\t[首拼]\t\t\tText (255), \n"
                        "\t[排列]\t\t\tLong Integer, \n"
                        "\t[返回值]\t\t\tText (255), \n"
                        "\t[参数]\t\t\tText (255), \n"
                        "\t[说明]\t\t\tMemo/Hyperlink (255), \n"
                        "\t[备注]\t\t\tMemo/Hyperlink (255)\n);"),
            std::string::npos)
      << schema;
}

// Checks that a group too large for one data page still reads back complete and in order of 排列,
// with a null 排列 sorted first.
TEST(Jet4WriterTest, RowsSpreadOverPagesAndAreOrderedByTheirPosition) {
  // 400 rows of some 130 bytes fill about a dozen data pages; they are stored in reverse
  // order of 排列, with one row without 排列, which sorts first.
  std::vector<FunctionRow> rows;
  // The rows are pushed from 400 down to 1, so the row at index k has 排列 400 − k, and the stored
  // order is the reverse of 排列.
  for (int i = 400; i >= 1; --i) {
    rows.push_back({"函数" + std::to_string(i), "HS" + std::to_string(i), i, "", "", LongChineseText(40), ""});
  }
  mdb::Table group = GroupTable("大组", rows);
  // Index 200 holds 函数200 (400 − 200), and column 2 is 排列. Nulling it makes 函数200 sort first,
  // followed by 函数1 through 函数400.
  group.rows[200][2] = std::monostate{};
  ScratchFolder folder;
  const auto file = folder / "多.mdb";
  mdb::WriteDatabase(file, {ConfigurationTable("大组"), group});

  const auto database = ReadReferenceDatabase(file);
  ASSERT_TRUE(database);
  ASSERT_EQ(database->groups.size(), 1u);
  const auto& functions = database->groups[0].functions;
  ASSERT_EQ(functions.size(), 400u);
  EXPECT_EQ(functions[0].name, "函数200");
  EXPECT_EQ(functions[1].name, "函数1");
  EXPECT_EQ(functions[399].name, "函数400");
  EXPECT_EQ(ExportRows(file, "大组").size(), 400u);
}

// Checks that a table whose pages lie past the first 500 pages of the file can still be read, and
// that long values stored earlier remain readable too.
TEST(Jet4WriterTest, TablesPastTheFirstFiveHundredPagesStayReadable) {
  // 600 long values of 4000 bytes each take a long-value page apiece, so the next table's
  // pages lie beyond what a usage map based at page 0 can reach.
  std::vector<FunctionRow> big_rows;
  // There are 300 rows with two memos of 2000 characters each, which makes 600 long values of 4000
  // bytes in UCS-2.
  for (int i = 1; i <= 300; ++i) {
    big_rows.push_back({"长" + std::to_string(i), "C", i, "", "", LongChineseText(2000), LongChineseText(2000)});
  }
  const std::vector<FunctionRow> late_rows = {{"后来", "HL", 1, "", "", "说明", "备注"}};
  ScratchFolder folder;
  const auto file = folder / "大.mdb";
  mdb::WriteDatabase(file, {ConfigurationTable("大组,后组"), GroupTable("大组", big_rows), GroupTable("后组", late_rows)});
  // The file must be larger than 600 pages of 4096 bytes. That proves the long values really took
  // a page apiece and pushed 后组 past that point.
  ASSERT_GT(std::filesystem::file_size(file), 600u * 4096u);

  const auto database = ReadReferenceDatabase(file);
  ASSERT_TRUE(database);
  ASSERT_EQ(database->groups.size(), 2u);
  EXPECT_EQ(database->groups[0].functions.size(), 300u);
  ASSERT_EQ(database->groups[1].functions.size(), 1u);
  const auto help = LookUpFunctionHelp(file, "后组", "后来");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->remarks, "备注");
  // The last row of the big group must still return both memos in full.
  const auto last = LookUpFunctionHelp(file, "大组", "长300");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->description, LongChineseText(2000));
  EXPECT_EQ(last->remarks, LongChineseText(2000));
}

// Checks integer, long, date, binary and text cells, written as values and as nulls, through
// AccessDatabase and through mdb-export.
TEST(Jet4WriterTest, StoresNumbersDatesAndBytes) {
  mdb::Table table{"数值",
                   {{"短整数", ColumnType::kInteger},
                    {"长整数", ColumnType::kLong},
                    {"日期", ColumnType::kDateTime},
                    {"字节", ColumnType::kBinary},
                    {"文本", ColumnType::kText}},
                   {{int64_t{-5}, int64_t{-2147483648LL}, 45000.5, std::string("AB"), std::string("")},
                    {int64_t{32767}, int64_t{2147483647}, 2.25, std::monostate{}, std::monostate{}}}};
  ScratchFolder folder;
  const auto file = folder / "数值.mdb";
  mdb::WriteDatabase(file, {table});
  AccessDatabase database(file);
  ASSERT_TRUE(database.IsOpen());
  // The binary column is left out here; only mdb-export reads it.
  const auto rows = database.ReadRows("数值", {"短整数", "长整数", "日期", "文本"});
  ASSERT_TRUE(rows);
  // Dates count days from 1899-12-30. 45000.5 gives 2023-03-15 plus half a day, which is 12:00.
  // 2.25 gives 1900-01-01 plus a quarter day, which is 06:00. An empty text and a null text both
  // read as "".
  EXPECT_EQ(rows->rows, (std::vector<std::vector<std::string>>{{"-5", "-2147483648", "2023-03-15 12:00:00", ""},
                                                               {"32767", "2147483647", "1900-01-01 06:00:00", ""}}));
  // -H drops the header line, -T sets the date format, and -b hex prints binary as hex, so "AB"
  // becomes "4142". Empty text and nulls export as nothing between the commas.
  const std::string export_text =
      RunTool({"mdb-export", "-H", "-T", "%Y-%m-%d %H:%M:%S", "-b", "hex", file.string(), "数值"}).text;
  EXPECT_EQ(export_text, "-5,-2147483648,\"2023-03-15 12:00:00\",\"4142\",\n"
                         "32767,2147483647,\"1900-01-01 06:00:00\",,\n");
}

TEST(Jet4WriterTest, RefusesWhatTheFormatCannotHold) {
  // Builds a single table with one column of the given type and one row holding only the given
  // cell.
  auto one_text = [](const std::string& table_name, const std::string& column, ColumnType type, mdb::Cell cell) {
    return std::vector<mdb::Table>{{table_name, {{column, type}}, {{std::move(cell)}}}};
  };
  const std::string text_256(256, 'a');
  // Nine text cells of 255 characters each, which the case list below names as a row longer than a
  // page.
  auto wide_row = [] {
    mdb::Table table{"表", {}, {}};
    for (int i = 0; i < 9; ++i) table.columns.push_back({"列" + std::to_string(i), ColumnType::kText});
    table.rows.push_back(std::vector<mdb::Cell>(9, std::string(255, 'x')));
    return std::vector<mdb::Table>{table};
  };
  struct Case {
    const char* name;
    std::vector<mdb::Table> tables;
  };
  // Each case must be refused. Text and binary are capped at 255 units. kInteger tops out at
  // 32767, so 40000 fails. kLong tops out at 2147483647, so 1 << 31 fails. Table and column names
  // clash regardless of case, which is why "Abc"/"aBC" and "msysobjects" are refused. Every row
  // needs one cell per column.
  const Case cases[] = {
      {"text of 256 characters", one_text("表", "列", ColumnType::kText, text_256)},
      {"character beyond U+FFFF", one_text("表", "列", ColumnType::kMemo, std::string("\xF0\x9F\x98\x80"))},
      {"malformed UTF-8", one_text("表", "列", ColumnType::kText, std::string("a\xFF"))},
      {"text beginning with U+FEFF", one_text("表", "列", ColumnType::kText, std::string("\xEF\xBB\xBF" "a"))},
      {"number in a text column", one_text("表", "列", ColumnType::kText, int64_t{1})},
      {"text in a number column", one_text("表", "列", ColumnType::kLong, std::string("1"))},
      {"long integer out of range", one_text("表", "列", ColumnType::kLong, int64_t{1} << 31)},
      {"integer out of range", one_text("表", "列", ColumnType::kInteger, int64_t{40000})},
      {"binary of 256 bytes", one_text("表", "列", ColumnType::kBinary, text_256)},
      {"table name with a dot", one_text("表.一", "列", ColumnType::kText, std::monostate{})},
      {"table name with a bracket", one_text("表[1]", "列", ColumnType::kText, std::monostate{})},
      {"table name beginning with a blank", one_text(" 表", "列", ColumnType::kText, std::monostate{})},
      {"empty table name", one_text("", "列", ColumnType::kText, std::monostate{})},
      {"table name of 65 characters", one_text(std::string(65, 'T'), "列", ColumnType::kText, std::monostate{})},
      {"table named like the catalog", one_text("msysobjects", "列", ColumnType::kText, std::monostate{})},
      {"tables named alike", {{"Abc", {{"列", ColumnType::kText}}, {}}, {"aBC", {{"列", ColumnType::kText}}, {}}}},
      {"columns named alike", {{"表", {{"Col", ColumnType::kText}, {"COL", ColumnType::kText}}, {}}}},
      {"row with a missing cell", {{"表", {{"甲", ColumnType::kText}, {"乙", ColumnType::kText}}, {{std::monostate{}}}}}},
      {"row longer than a page", wide_row()},
  };
  // BuildDatabase is used, so a refusal is checked without writing any file.
  for (const Case& c : cases) EXPECT_THROW(mdb::BuildDatabase(c.tables), mdb::WriteError) << c.name;
}

}  // namespace
}  // namespace tavrel::testing
