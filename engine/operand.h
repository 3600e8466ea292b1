// A token of a line while the line runs, as the call frame hands it to a built-in.
#pragma once

#include <cstdint>

#include "engine/registry.h"
#include "engine/value.h"

namespace tavrel {

class Variable;
class VariableTable;

struct Operand {
  TokenKind kind = TokenKind::Value;
  // A Value token's value; for every other kind the token's text (a variable name, an
  // operator, a called name), which a built-in that asks for a value takes as the name of
  // a variable.
  Value value;
  // A name written in a compiled script: its number there, under which each executor keeps
  // where it found the variable; -1 for every other operand. `global`: it begins with "#".
  int32_t nameNumber = -1;
  bool global = false;
  // A member reference built by "." while the line runs: the variable (nullptr when it did
  // not exist) and the member, as found in that generation of that table.
  Variable* variable = nullptr;
  VariableTable* table = nullptr;
  uint64_t generation = 0;
  int32_t member = 1;
  // A member reference whose name is not written yet: the name is the base (a token of the
  // compiled line), ".", and NumberToText of the index. The value's text is empty until
  // ScriptContext writes the name for someone who reads it. nullptr for every other operand.
  const std::string* unwrittenBase = nullptr;
  double unwrittenIndex = 0;

  // The empty value, as a call that gives nothing leaves it.
  void SetEmpty() {
    kind = TokenKind::Value;
    value.Clear();
    nameNumber = -1;
    variable = nullptr;
    unwrittenBase = nullptr;
  }

  bool NamesGlobal() const {
    const std::string& text = unwrittenBase ? *unwrittenBase : value.Text();
    return !text.empty() && text.front() == '#';
  }
};

}  // namespace tavrel
