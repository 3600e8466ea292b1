// Built-ins that reach variables and arrays by name. Every name argument is routed by its
// own first byte: "#" to the global table, anything else to the caller's locals.
#include "engine/builtin_groups.h"
#include "engine/context.h"
#include "engine/conventions.h"
#include "engine/script_calls.h"

namespace tavrel {

namespace {

// Argument 2 is read as a whole number for the member count.
void DefineArray(ExecutorIndex e) { DefineArrayVariable(e, ArgumentName(e, 1), TextToWhole(ArgumentValue(e, 2))); }

void InsertMember(ExecutorIndex e) {
  std::string name = ArgumentName(e, 1);
  // Argument 2 is the one-based place, argument 3 the text.
  TableFor(e, name).InsertMember(name, TextToWhole(ArgumentValue(e, 2)), ArgumentValue(e, 3));
}

void AppendMember(ExecutorIndex e) {
  std::string name = ArgumentName(e, 1);
  TableFor(e, name).AppendMember(name, ArgumentValue(e, 2));
}

void DeleteMembers(ExecutorIndex e) {
  std::string name = ArgumentName(e, 1);
  // Arguments 2 and 3 are the first place and how many members to remove.
  TableFor(e, name).DeleteMembers(name, TextToWhole(ArgumentValue(e, 2)), TextToWhole(ArgumentValue(e, 3)));
}

// Keeps the member count and empties every member; 清除数组 below removes the members instead.
void ClearArrayValues(ExecutorIndex e) {
  std::string name = ArgumentName(e, 1);
  TableFor(e, name).ClearValues(name);
}

void ClearArray(ExecutorIndex e) {
  std::string name = ArgumentName(e, 1);
  TableFor(e, name).ClearMembers(name);
}

void MemberCount(ExecutorIndex e) { SetResultValue(e, WholeToText(CountMembers(e, ArgumentName(e, 1)))); }

void SortArray(ExecutorIndex e) {
  std::string name = ArgumentName(e, 1);
  // FlagArgument of argument 2 chooses ascending order; members are sorted by number.
  TableFor(e, name).SortMembers(name, FlagArgument(ArgumentValue(e, 2)));
}

void CopyArray(ExecutorIndex e) {
  std::string source = ArgumentName(e, 1);
  std::string target = ArgumentName(e, 2);
  // The source members are copied out as texts before the target is replaced, so copying an array
  // onto itself keeps it; a missing source empties the target, which is created when missing.
  TableFor(e, target).SetMembers(target, TableFor(e, source).GetMembers(source));
}

void Variable(ExecutorIndex e) { SetResultName(e, ArgumentValue(e, 1)); }

const BuiltinRow kVariableBuiltins[] = {
    {"&点", DotBuiltin},
    {"赋值", AssignBuiltin},
    {"定义数组", DefineArray},
    {"插入成员", InsertMember},
    {"加入成员", AppendMember},
    {"删除成员", DeleteMembers},
    {"数组清值", ClearArrayValues},
    {"清除数组", ClearArray},
    {"取成员数", MemberCount},
    {"数组排序", SortArray},
    {"复制数组", CopyArray},
    {"变量", Variable},
    {"参数个数", ScriptArgCount, HandlerTrait::StaysInEngine},
    {"参数值", ScriptArgValue, HandlerTrait::StaysInEngine},
};

}  // namespace

// Name "a" and value 3 give "a.3", which SplitName reads as member 3 of a.
void DotBuiltin(ExecutorIndex e) { SetResultName(e, ArgumentName(e, 1) + "." + ArgumentValue(e, 2)); }

void AssignBuiltin(ExecutorIndex e) { AssignVariable(e, ArgumentName(e, 1), ArgumentValue(e, 2)); }

void RegisterVariableBuiltins() { RegisterRows(kVariableBuiltins); }

}  // namespace tavrel
