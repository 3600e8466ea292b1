/*
 * Registers the core builtin groups one after another, from flow and maths through text, system,
 * pinyin, date and time, to disk.
 */
#include "builtins/groups.h"
#include "engine/builtin_groups.h"

namespace tavrel {

void RegisterCoreBuiltins() {
  RegisterFlowBuiltins();
  RegisterMathBuiltins();
  RegisterVariableBuiltins();
  RegisterTextBuiltins();
  RegisterCompareBuiltins();
  RegisterSystemBuiltins();
  RegisterNumberTextBuiltins();
  RegisterPinyinBuiltins();
  RegisterDateTimeBuiltins();
  RegisterDiskBuiltins();
}

}  // namespace tavrel
