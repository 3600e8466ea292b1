// The engine's error texts. They are shown to the user exactly as written here.
#pragma once

#include <string_view>

namespace tavrel {

inline constexpr std::string_view kErrorExpression = "#0,表达式错误";
inline constexpr std::string_view kErrorDot = "#102,(点)运算错误";
inline constexpr std::string_view kErrorNegate = "#103_(负)运算错误";
inline constexpr std::string_view kErrorRegistration = "#3,注册函数错误;";
inline constexpr std::string_view kErrorUnknownFunction = "#7,调用未知函数;";
inline constexpr std::string_view kErrorNoIf = "未找到对应的  如果 ( )";
inline constexpr std::string_view kErrorNoLoop = "未找到对应的  循环 ( )";
inline constexpr std::string_view kErrorScriptNotFound = "未找到指定脚本 ";
// A line that asks for more memory than there is fails with this text.
inline constexpr std::string_view kErrorOutOfMemory = "内存不足";
// A script file that cannot be read as text: "不支持的文件编码：UTF-16", and
// "文件编码有误：UTF-8，第3行" for a UTF-8 file with a bad byte on line 3.
inline constexpr std::string_view kErrorUnsupportedEncoding = "不支持的文件编码：";
inline constexpr std::string_view kErrorBadEncoding = "文件编码有误：";
inline constexpr std::string_view kErrorEncodingLineBefore = "，第";
inline constexpr std::string_view kErrorEncodingLineAfter = "行";

}  // namespace tavrel
