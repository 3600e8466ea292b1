// The registration functions of the engine's own built-in groups.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/registry.h"

namespace tavrel {

// The flow keywords that work on the block stack of the calling script.
enum class FlowKeyword : uint8_t { If, ElseIf, Else, EndIf, Loop, EndLoop, ContinueLoop, BreakLoop };
// Whether the handler is the one of such a keyword, and which.
bool IsFlowKeywordHandler(BuiltinHandler handler, FlowKeyword& keyword);

// The twelve flow keywords: 如果 … 跳出循环, then 调用, 返回, 结束脚本, 结束程序.
void RegisterFlowBuiltins();
// Their names (code page 936), in that order.
std::vector<std::string_view> FlowKeywordNames();
// The fourteen variable and array built-ins, 参数个数 and 参数值 among them.
void RegisterVariableBuiltins();

// The handlers of &点 and 赋值. While they are the ones registered, the evaluator does
// their work itself (ScriptContext::BuildMemberReference, AssignOperand) without a call
// frame, and keeps the member a reference found and the number a value holds.
void DotBuiltin(ExecutorIndex e);
void AssignBuiltin(ExecutorIndex e);

}  // namespace tavrel
