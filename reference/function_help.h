// The help text of one function as the console's hint box shows it.
#pragma once

#include <string>
#include <string_view>

#include "reference/reference_entries.h"

namespace tavrel {

// The help text of the function `name` of `group`, with CR LF line ends: its name, initials
// and group, the call form with or without a result, the result, the number of parameters
// with their description, and the remarks. A result that is empty after its leading blanks
// counts as none.
std::string BuildFunctionHelp(std::string_view name, std::string_view group, const FunctionHelpColumns& help);

}  // namespace tavrel
