// Calls between script files, returning from them, and ending a run or the program.
#pragma once

#include "engine/registry.h"

namespace tavrel {

void CallScript(ExecutorIndex e);        // 调用
void ReturnFromScript(ExecutorIndex e);  // 返回
void EndScript(ExecutorIndex e);         // 结束脚本
void EndProgram(ExecutorIndex e);        // 结束程序
void ScriptArgCount(ExecutorIndex e);    // 参数个数
void ScriptArgValue(ExecutorIndex e);    // 参数值

}  // namespace tavrel
