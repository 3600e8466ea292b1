// The registration functions of the engine's own built-in groups.
#pragma once

namespace tavrel {

// The twelve flow keywords: 如果 … 跳出循环, then 调用, 返回, 结束脚本, 结束程序.
void RegisterFlowBuiltins();
// The fourteen variable and array built-ins, 参数个数 and 参数值 among them.
void RegisterVariableBuiltins();

}  // namespace tavrel
