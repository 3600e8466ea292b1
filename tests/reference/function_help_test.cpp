// The help text of a function and the splitting at commas that counts its parameters.
#include <gtest/gtest.h>

#include "reference/function_help.h"

namespace tavrel::testing {
namespace {

// Empty pieces between and before commas are kept and one trailing empty piece is dropped, so ,
// alone gives one empty piece; blanks are kept, and empty text gives no pieces.
TEST(FunctionHelpTest, SplitsAtCommasLikeTheSplitBuiltin) {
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

TEST(FunctionHelpTest, BuildsTheHelpText) {
  // The columns are, in order, initials, result, parameters, parameter notes and remarks.
  const FunctionHelpColumns with_result{"QWBCD", "文本的长度", "文本", "  文本：要量长度的文本。", "一个汉字算两个字节"};
  // A non-blank result adds <有返回值> and the 〖返回值〗 section, and the notes and remarks are copied as
  // given, the remarks after a two-space indent.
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

  const FunctionHelpColumns without_result{"QJ", "", "", "", ""};
  // With every column empty, the result section is left out, the count is 0, and the text ends in
  // the bare indent.
  EXPECT_EQ(BuildFunctionHelp("前进", "海龟", without_result),
            "  前进    首拼：QJ    所属函数组：海龟\r\n\r\n"
            "【调用格式】\r\n\r\n"
            "  <无返回值> 前进 ()\r\n\r\n"
            "\r\n『参数说明』   参数个数：0\r\n\r\n"
            "\r\n\r\n『备注』\r\n\r\n"
            "  ");
}

TEST(FunctionHelpTest, CountsParametersAndSeesBlankResults) {
  const std::pair<const char*, const char*> counts[] = {
      {"", "0"}, {"a", "1"}, {"半径,填充", "2"}, {"a,,b", "3"}, {",a", "2"}, {"a,b,", "2"}, {" ", "1"},
  };
  for (const auto& [parameters, count] : counts) {
    const std::string help = BuildFunctionHelp("f", "g", {"", "", parameters, "", ""});
    EXPECT_NE(help.find(std::string("参数个数：") + count + "\r\n"), std::string::npos) << '"' << parameters << '"';
  }
  // Blanks are the ASCII blank and the ideographic space, as for the trimming built-ins.
  for (const char* blank : {"", "  ", "\u3000", " \u3000 "}) {
    const std::string help = BuildFunctionHelp("f", "g", {"", blank, "", "", ""});
    EXPECT_NE(help.find("  <无返回值> f ()"), std::string::npos) << '"' << blank << '"';
    EXPECT_EQ(help.find("〖返回值〗"), std::string::npos) << '"' << blank << '"';
  }
  // A result with text keeps its own leading blank after the two-space indent.
  EXPECT_NE(BuildFunctionHelp("f", "g", {"", " 有", "", "", ""}).find("〖返回值〗\r\n\r\n   有\r\n\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tavrel::testing
