// Variable names reach the global table when they begin with "#", else the locals of the
// calling executor.
#include "engine/context.h"
#include "engine/conventions.h"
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

const Operand& EmptyOperand() {
  static const Operand empty;
  return empty;
}

std::string MemberName(std::string_view base, double index) {
  Value position;
  position.SetNumber(index);
  Value name;
  name.SetJoined(base, '.', position.Text());
  return name.TakeText();
}

// A name of a compiled script keeps its variable's place in this context; any other name
// is split and looked up.
ScriptContext::VariablePlace ScriptContext::FindPlace(const Operand& name, bool create) {
  VariableTable& table = name.NamesGlobal() ? GlobalTable() : *this;
  SplitNameResult split;
  const std::string unwritten = name.unwrittenBase ? MemberName(*name.unwrittenBase, name.unwrittenIndex) : std::string();
  SplitName(name.unwrittenBase ? unwritten : name.value.Text(), split);
  const int32_t index = create ? table.FindOrCreateIndex(split.base) : table.FindIndex(split.base);
  Variable* variable = index >= 0 ? &table.At(index) : nullptr;
  if (name.nameNumber < 0) return {&table, variable, split.index};
  const auto number = static_cast<size_t>(name.nameNumber);
  if (number >= namePlaces_.size()) namePlaces_.resize(number + 1);
  if (variable) namePlaces_[number] = {table.Generation(), variable};
  return {&table, variable, 1};
}

void ScriptContext::AssignOperand(const Operand& target, Value&& value) {
  if (target.kind != TokenKind::Name) {
    FindOrCreate("").SetMember(1, std::move(value));
    return;
  }
  const VariablePlace place = PlaceOf(target, true);
  place.variable->SetMember(place.member, std::move(value));
}

void ScriptContext::BuildMemberReference(const Operand& name, const Operand& index, Operand& result) {
  const Value& position = ValueOf(index);
  result.kind = TokenKind::Name;
  result.nameNumber = -1;
  result.variable = nullptr;
  result.unwrittenBase = nullptr;
  // A name of the script has no "." of its own: the index is the member (an empty index
  // leaves "name.", which is member 1), and the variable stands where the name keeps it.
  if (name.kind == TokenKind::Name && name.nameNumber >= 0) {
    const VariablePlace place = PlaceOf(name, false);
    result.variable = place.variable;
    result.table = place.table;
    result.generation = place.table->Generation();
    result.member = position.IsEmpty() ? 1 : position.Whole();
    // An array read or written at a computed index (a.i in a loop) is found by its place
    // and member; the name's text is written only for someone who reads it.
    if (place.variable && position.IsUnwrittenNumber()) {
      result.value.Clear();
      result.unwrittenBase = &name.value.Text();
      result.unwrittenIndex = position.Number();
      return;
    }
  }
  // The name, ".", the index's text, written at once into the result's own buffer; the
  // name may be a member reference itself (a.1.2).
  if (name.kind != TokenKind::Name) {
    result.value.SetJoined(EmptyText(), '.', position.Text());
  } else if (name.unwrittenBase) {
    result.value.SetJoined(MemberName(*name.unwrittenBase, name.unwrittenIndex), '.', position.Text());
  } else {
    result.value.SetJoined(name.value.Text(), '.', position.Text());
  }
}

}  // namespace tavrel
