/*
 * Moves arrays between scripts and built-ins through member names of the form name.1, name.2 and
 * so on. FillArrayResult defines the array with room for the items, assigns them in order and
 * makes their count the call's result. ReadArrayArgument walks the same names from 1 to
 * CountMembers.
 */
#include "builtins/arguments.h"

namespace tavrel {

void FillArrayResult(ExecutorIndex e, std::string_view arrayName, const std::vector<std::string>& items) {
  const auto count = static_cast<int32_t>(items.size());
  DefineArrayVariable(e, arrayName, count);
  // One buffer is rebuilt from the array name for each member, so no new string is made per item.
  std::string memberName;
  for (int32_t i = 1; i <= count; ++i) {
    memberName.assign(arrayName);
    memberName += '.';
    memberName += WholeToText(i);
    AssignVariable(e, memberName, items[static_cast<size_t>(i - 1)]);
  }
  SetResultValue(e, WholeToText(count));
}

std::vector<std::string> ReadArrayArgument(ExecutorIndex e, std::string_view arrayName) {
  const int32_t count = CountMembers(e, arrayName);
  std::vector<std::string> members;
  members.reserve(static_cast<size_t>(count));
  std::string memberName;
  for (int32_t i = 1; i <= count; ++i) {
    memberName.assign(arrayName);
    memberName += '.';
    memberName += WholeToText(i);
    members.push_back(LookupVariable(e, memberName));
  }
  return members;
}

}  // namespace tavrel
