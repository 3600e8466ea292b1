/*
 * Formats one function's help columns into the hint box text, with sections separated by CR LF
 * pairs; whether the result column is blank decides both the call-form tag and whether the result
 * section appears.
 */
#include "reference/function_help.h"

namespace tavrel {

namespace {

// Blanks as the trimming built-ins know them: the ASCII blank and the ideographic space.
std::string_view TrimLeadingBlanks(std::string_view text) {
  // The ideographic space is three UTF-8 bytes, so it is removed as a whole prefix; ASCII blanks
  // go one byte at a time until neither begins the text.
  static constexpr std::string_view kIdeographicSpace = "\u3000";
  for (;;) {
    if (!text.empty() && text.front() == ' ') {
      text.remove_prefix(1);
    } else if (text.starts_with(kIdeographicSpace)) {
      text.remove_prefix(kIdeographicSpace.size());
    } else {
      return text;
    }
  }
}

}  // namespace

std::string BuildFunctionHelp(std::string_view name, std::string_view group, const FunctionHelpColumns& help) {
  static constexpr std::string_view kLineEnd = "\r\n";
  const bool has_result = !TrimLeadingBlanks(help.result).empty();
  std::string text;
  text.append("  ").append(name).append("    首拼：").append(help.initials);
  text.append("    所属函数组：").append(group).append(kLineEnd).append(kLineEnd);
  text.append("【调用格式】").append(kLineEnd).append(kLineEnd);
  text.append(has_result ? "  <有返回值> " : "  <无返回值> ");
  text.append(name).append(" (").append(help.parameters).append(")").append(kLineEnd).append(kLineEnd);
  if (has_result) {
    text.append("〖返回值〗").append(kLineEnd).append(kLineEnd);
    text.append("  ").append(help.result).append(kLineEnd).append(kLineEnd);
  }
  text.append(kLineEnd).append("『参数说明』   参数个数：");
  // The parameter count comes from the same comma split, so "a,b," counts 2 and an empty parameter
  // text counts 0.
  text.append(std::to_string(SplitAtCommas(help.parameters).size())).append(kLineEnd).append(kLineEnd);
  text.append(help.description);
  text.append(kLineEnd).append(kLineEnd).append("『备注』").append(kLineEnd).append(kLineEnd);
  text.append("  ").append(help.remarks);
  return text;
}

}  // namespace tavrel
