// Variable names reach the global table when they begin with "#", else the locals of the
// calling executor.
#include "engine/context.h"
#include "engine/inspection.h"

namespace tavrel {

VariableTable& GlobalTable() {
  static VariableTable global;
  return global;
}

const VariableTable& GlobalVariables() { return GlobalTable(); }

VariableTable& TableFor(ExecutorIndex executor, std::string_view name) {
  if (!name.empty() && name.front() == '#') return GlobalTable();
  return ContextAt(executor);
}

std::string LookupVariable(ExecutorIndex executor, std::string_view name) {
  return TableFor(executor, name).GetValue(name);
}

void AssignVariable(ExecutorIndex executor, std::string_view name, std::string_view text) {
  TableFor(executor, name).SetValue(name, text);
}

void DefineArrayVariable(ExecutorIndex executor, std::string_view name, int32_t n) {
  TableFor(executor, name).DefineArray(name, n);
}

int32_t CountMembers(ExecutorIndex executor, std::string_view name) {
  return TableFor(executor, name).MemberCount(name);
}

}  // namespace tavrel
