// Argument readers shared by every built-in group, so that no handler parses text itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/context.h"
#include "engine/conventions.h"
#include "engine/registry.h"

namespace tavrel {

// A value keeps the number read from its text, so these parse each text once.
inline double NumberArgument(ExecutorIndex e, int32_t n) { return ArgumentNumber(e, n); }
inline int32_t WholeArgument(ExecutorIndex e, int32_t n) { return ArgumentWhole(e, n); }
inline bool FlagArgumentAt(ExecutorIndex e, int32_t n) { return FlagArgument(ArgumentText(e, n)); }

// Defines the named array with the items as its members (as 定义数组 then 赋值 of each
// member) and makes their number the call's result.
void FillArrayResult(ExecutorIndex e, std::string_view arrayName, const std::vector<std::string>& items);

// The members of the named array, read one by one as name.1, name.2, …
std::vector<std::string> ReadArrayArgument(ExecutorIndex e, std::string_view arrayName);

}  // namespace tavrel
