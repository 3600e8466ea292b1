// The text sources of the reference databases: their structure, their faults, and the
// tables made from them.
#include <gtest/gtest.h>

#include "tools/mdb/reference_source.h"

namespace tavrel::mdb {
namespace {

// The input starts with a UTF-8 byte order mark and uses CRLF line ends. Everything before the
// first 【分组】 is skipped, even a 【函数】 line, and a group that ends with no functions is still kept.
TEST(ReferenceSourceTest, ReadsGroupsFunctionsAndFields) {
  const std::string text =
      "\xEF\xBB\xBF"
      "说明：the description above the first group is ignored, structure or not\r\n"
      "【函数】忽略\r\n"
      "【分组】 海龟  \r\n"
      "\r\n"
      "【函数】前进\r\n"
      "参数: 距离 \r\n"
      "说明：\r\n"
      "\r\n"
      "  距离：步数\r\n"
      "\r\n"
      "  第二段   \r\n"
      "\r\n"
      "备注：  同一行的备注\r\n"
      "  第二行\r\n"
      "\\参数：不是字段\r\n"
      "\\\\两个反斜杠\r\n"
      "【函数】取重复文本\r\n"
      "首拼：QCFWB\r\n"
      "返回值：文本\r\n"
      "【分组】空组\r\n";
  const ReferenceSource source = ParseReferenceSource(text);
  ASSERT_EQ(source.groups.size(), 2u);
  EXPECT_EQ(source.groups[0].name, "海龟");
  // Lines count from 1 and the byte order mark adds none: the 说明 line is 1, 【函数】忽略 is 2 and 【分组】
  // 海龟 is 3. The name is read with its blanks trimmed.
  EXPECT_EQ(source.groups[0].line, 3);
  EXPECT_EQ(source.groups[1].name, "空组");
  EXPECT_TRUE(source.groups[1].functions.empty());
  ASSERT_EQ(source.groups[0].functions.size(), 2u);

  const SourceFunction& forward = source.groups[0].functions[0];
  EXPECT_EQ(forward.line, 5);
  EXPECT_EQ(forward.name, "前进");
  // With no 首拼 line, initials stays unset; 返回值 instead reads as empty text.
  EXPECT_FALSE(forward.initials);
  EXPECT_EQ(forward.result, "");
  EXPECT_EQ(forward.parameters, "距离");
  // A multi-line field drops its blank first and last lines and trailing blanks, but keeps inner
  // blank lines, leading indentation and the CRLF between lines.
  EXPECT_EQ(forward.description, "  距离：步数\r\n\r\n  第二段");
  // Text on the 备注 line itself loses its leading blanks. A leading backslash makes a line plain
  // text, so "\参数：" is no field, and "\\" leaves one backslash.
  EXPECT_EQ(forward.remarks, "同一行的备注\r\n  第二行\r\n参数：不是字段\r\n\\两个反斜杠");

  const SourceFunction& repeat = source.groups[0].functions[1];
  EXPECT_EQ(repeat.name, "取重复文本");
  EXPECT_EQ(repeat.initials, "QCFWB");
  EXPECT_EQ(repeat.result, "文本");
  EXPECT_EQ(repeat.description, "");
}

// Each case must throw SourceError carrying the line of the fault, not just any line.
TEST(ReferenceSourceTest, ReportsFaultsWithTheirLine) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"field given twice", "【分组】甲\n【函数】乙\n参数：a\n参数：b\n", 4},
      {"field outside a function", "【分组】甲\n参数：a\n", 2},
      {"text after a one-line field", "【分组】甲\n【函数】乙\n参数：a\n多余的文字\n", 4},
      {"text before the first function", "【分组】甲\n文字\n", 2},
      {"comma in a group name", "【分组】甲,乙\n", 1},
      {"dot in a group name", "【分组】甲.乙\n", 1},
      {"group defined twice", "【分组】Ab\n【分组】aB\n", 2},
      {"group named like the configuration", "【分组】配置\n", 1},
      {"group named like a system table", "【分组】MSysACEs\n", 1},
      {"group without a name", "【分组】\n", 1},
      {"function without a name", "【分组】甲\n【函数】  \n", 2},
      {"small letters in 首拼", "【分组】甲\n【函数】乙\n首拼：qj\n", 3},
      {"参数 of 256 characters", "【分组】甲\n【函数】乙\n参数：" + std::string(256, 'a') + "\n", 3},
      {"malformed UTF-8 in 说明", "【分组】甲\n【函数】乙\n说明：\n\xFF\n", 3},
      {"character beyond U+FFFF in a name", "【分组】甲\n【函数】\xF0\x9F\x98\x80\n", 2},
  };
  for (const Case& c : cases) {
    try {
      ParseReferenceSource(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const SourceError& error) {
      EXPECT_EQ(error.line(), c.line) << c.name << ": " << error.what();
    }
  }
}

TEST(ReferenceSourceTest, MakesTheConfigurationAndOneTablePerGroup) {
  const ReferenceSource source = ParseReferenceSource(
      "【分组】海龟\n【函数】前进\n参数：距离\n说明：\n  距离\n【函数】取文本长度\n首拼：QWBCD\n"
      "【分组】空组\n");
  std::vector<std::string> asked;
  auto initials = [&asked](std::string_view name) {
    asked.emplace_back(name);
    return std::string("QJ");
  };
  const std::vector<Table> tables = ReferenceTables(source, initials);
  EXPECT_EQ(asked, std::vector<std::string>{"前进"}) << "a written 首拼 wins over the computed one";
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0].name, "配置");
  ASSERT_EQ(tables[0].rows.size(), 1u);
  // The one configuration cell joins the group names in source order with commas, the empty group
  // included.
  EXPECT_EQ(tables[0].rows[0][0], Cell(std::string("海龟,空组")));

  const Table& turtle = tables[1];
  EXPECT_EQ(turtle.name, "海龟");
  std::vector<std::string> columns;
  for (const Column& column : turtle.columns) columns.push_back(column.name);
  EXPECT_EQ(columns, (std::vector<std::string>{"函数名", "首拼", "排列", "返回值", "参数", "说明", "备注"}));
  const Cell null;
  ASSERT_EQ(turtle.rows.size(), 2u);
  // 排列 is the 1-based place of the function in its group. The empty 返回值 and 备注 become null cells,
  // not empty text.
  EXPECT_EQ(turtle.rows[0], (std::vector<Cell>{std::string("前进"), std::string("QJ"), int64_t{1}, null,
                                               std::string("距离"), std::string("  距离"), null}));
  EXPECT_EQ(turtle.rows[1][1], Cell(std::string("QWBCD")));
  EXPECT_EQ(turtle.rows[1][2], Cell(int64_t{2}));
  EXPECT_TRUE(tables[2].rows.empty());

  try {
    // Without a lookup, the missing 首拼 of 前进 is a fault at that function's line, 2.
    ReferenceTables(source, nullptr);
    ADD_FAILURE() << "a missing 首拼 without a pinyin table was accepted";
  } catch (const SourceError& error) {
    EXPECT_EQ(error.line(), 2);
  }
}

}  // namespace
}  // namespace tavrel::mdb
