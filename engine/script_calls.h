// Calls between script files, returning from them, and ending a run or the program.
#pragma once

#include <cstdint>

#include "engine/registry.h"

namespace tavrel {

// Counts what may have changed files since 调用 last looked at a script file: runs started
// and calls of built-ins that reach outside the engine (a file written, a program started,
// the host letting the user save). A kept script is used again without a new look only
// while this count stands still.
extern uint64_t g_outsideWorkCount;
inline void NoteOutsideWork() { ++g_outsideWorkCount; }

void CallScript(ExecutorIndex e);        // 调用
void ReturnFromScript(ExecutorIndex e);  // 返回
void EndScript(ExecutorIndex e);         // 结束脚本
void EndProgram(ExecutorIndex e);        // 结束程序
void ScriptArgCount(ExecutorIndex e);    // 参数个数
void ScriptArgValue(ExecutorIndex e);    // 参数值

}  // namespace tavrel
