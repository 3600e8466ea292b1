// What a program and tavrel-reference-reader say to each other. The request is the
// reader's command line:
//
//   tavrel-reference-reader groups FILE              the groups of a database
//   tavrel-reference-reader help FILE GROUP NAME     the help columns of one function
//
// and the reply is what the reader writes to its standard output before it exits with
// status 0: the packed groups or help columns, or nothing when the database cannot be
// opened (groups) or the function's row is not there (help). Any other ending (another
// status, a signal, a reply that does not unpack) means the database could not be read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reference/reference_entries.h"

namespace tavrel::reader_protocol {

inline constexpr std::string_view kReadGroups = "groups";
inline constexpr std::string_view kReadHelp = "help";

// Counts and text lengths are four bytes, least significant first; each text follows its
// length. Groups: the number of groups, then per group its name, the number of its
// functions and each function's name and initials. Help: the five texts in the order of
// FunctionHelpColumns.
std::string PackGroups(const std::vector<ReferenceGroup>& groups);
std::string PackHelp(const FunctionHelpColumns& help);

// nullopt when the bytes are not exactly one packed value.
std::optional<std::vector<ReferenceGroup>> UnpackGroups(std::string_view bytes);
std::optional<FunctionHelpColumns> UnpackHelp(std::string_view bytes);

}  // namespace tavrel::reader_protocol
