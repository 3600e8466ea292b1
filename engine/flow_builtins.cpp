// The flow keywords. Their handlers only change the block stack of the calling executor;
// whether a line runs is decided before it is evaluated (ScriptExecutor::ShouldSkipLine).
// A running script's executor does their work itself (ScriptExecutor::RunFlowKeyword)
// while they are the handlers registered.
#include <iterator>

#include "engine/builtin_groups.h"
#include "engine/executor.h"
#include "engine/script_calls.h"

namespace tavrel {

namespace {

bool Condition(ExecutorIndex e) { return ArgumentIsOne(e, 1); }

template <typename F>
void WithExecutor(ExecutorIndex e, F&& f) {
  if (e >= 1 && e <= kExecutorCount && ExecutorPoolExists()) f(ExecutorAt(e));
}

void If(ExecutorIndex e) {
  bool c = Condition(e);
  WithExecutor(e, [&](ScriptExecutor& x) { x.BeginIf(c); });
}
void ElseIf(ExecutorIndex e) {
  bool c = Condition(e);
  WithExecutor(e, [&](ScriptExecutor& x) { x.ElseIf(c); });
}
void Else(ExecutorIndex e) {
  WithExecutor(e, [](ScriptExecutor& x) { x.Else(); });
}
void EndIf(ExecutorIndex e) {
  WithExecutor(e, [](ScriptExecutor& x) { x.EndIf(); });
}
void Loop(ExecutorIndex e) {
  bool c = Condition(e);
  WithExecutor(e, [&](ScriptExecutor& x) { x.BeginLoop(c); });
}
void EndLoop(ExecutorIndex e) {
  const std::string& v = ArgumentText(e, 1);
  bool c = v == "1" || v.empty();
  WithExecutor(e, [&](ScriptExecutor& x) { x.EndLoop(c); });
}
void ContinueLoop(ExecutorIndex e) {
  WithExecutor(e, [](ScriptExecutor& x) { x.ContinueLoop(); });
}
void BreakLoop(ExecutorIndex e) {
  WithExecutor(e, [](ScriptExecutor& x) { x.BreakLoop(); });
}

constexpr HandlerTrait kInEngine = HandlerTrait::StaysInEngine;

const BuiltinRow kFlowBuiltins[] = {
    {"如果", If, kInEngine},
    {"又如", ElseIf, kInEngine},
    {"否则", Else, kInEngine},
    {"如果尾", EndIf, kInEngine},
    {"循环", Loop, kInEngine},
    {"循环尾", EndLoop, kInEngine},
    {"到循环尾", ContinueLoop, kInEngine},
    {"跳出循环", BreakLoop, kInEngine},
    // It reads the file it calls; what the called script does counts line by line.
    {"调用", CallScript, kInEngine},
    {"返回", ReturnFromScript, kInEngine},
    {"结束脚本", EndScript},
    {"结束程序", EndProgram},
};

}  // namespace

bool IsFlowKeywordHandler(BuiltinHandler handler, FlowKeyword& keyword) {
  static constexpr BuiltinHandler kHandlers[] = {If, ElseIf, Else, EndIf, Loop, EndLoop, ContinueLoop, BreakLoop};
  for (size_t i = 0; i < std::size(kHandlers); ++i) {
    if (kHandlers[i] != handler) continue;
    keyword = static_cast<FlowKeyword>(i);
    return true;
  }
  return false;
}

void RegisterFlowBuiltins() { RegisterRows(kFlowBuiltins); }

std::vector<std::string_view> FlowKeywordNames() {
  std::vector<std::string_view> names;
  for (const BuiltinRow& row : kFlowBuiltins) names.emplace_back(row.name);
  return names;
}

}  // namespace tavrel
