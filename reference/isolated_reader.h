// Reading a reference database that may be damaged. libmdb trusts the files it reads: a
// single damaged byte in a table definition can make it read far outside its buffers, and
// a damaged chain of pages can keep it busy for ever. So the databases are read by
// tavrel-reference-reader, a small program of its own started with posix_spawn, which
// hands its reply back through a pipe (reader_protocol.h). A reader that cannot be
// started, crashes, fails or overruns its time makes the database count as unreadable,
// exactly like a file that is no database; the program goes on.
//
// The calls block until the reader is done, at most the time limit per call.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reference/reference_entries.h"

namespace tavrel {

class IsolatedReader {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{5000};

  // tavrel-reference-reader in the folder of the running program, where the build puts it
  // beside the other programs of the run directory. Empty when the running program's own
  // path cannot be found.
  static std::filesystem::path ProgramBesideThisOne();

  explicit IsolatedReader(std::filesystem::path program = ProgramBesideThisOne(),
                          std::chrono::milliseconds time_limit = kDefaultTimeLimit);

  // The groups of a database (database_reading.h says what they hold); nullopt when it
  // cannot be read.
  std::optional<std::vector<ReferenceGroup>> ReadGroups(const std::filesystem::path& file) const;

  // The help columns of the first row of the group's table whose 函数名 is name; nullopt
  // when the database cannot be read or the row is not there.
  std::optional<FunctionHelpColumns> ReadHelp(const std::filesystem::path& file, std::string_view group,
                                              std::string_view name) const;

 private:
  // The reader's reply to the request; nullopt when it did not end well in time.
  std::optional<std::string> Ask(const std::vector<std::string>& request) const;

  std::filesystem::path program_;
  std::chrono::milliseconds time_limit_;
};

}  // namespace tavrel
