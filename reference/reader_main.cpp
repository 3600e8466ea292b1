// tavrel-reference-reader: reads one function reference database for the program that
// starts it, which gets the reply through a pipe (reader_protocol.h). libmdb trusts the
// files it reads, so a damaged database may crash this process or keep it busy; the
// program that started it then counts the database as unreadable and goes on.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "reference/database_reading.h"
#include "reference/reader_protocol.h"

namespace {

bool WriteAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace protocol = tavrel::reader_protocol;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  std::string reply;
  if (arguments.size() == 2 && arguments[0] == protocol::kReadGroups) {
    if (const auto groups = tavrel::ReadReferenceGroups(std::string(arguments[1]))) {
      reply = protocol::PackGroups(*groups);
    }
  } else if (arguments.size() == 4 && arguments[0] == protocol::kReadHelp) {
    if (const auto help = tavrel::ReadFunctionHelp(std::string(arguments[1]), arguments[2], arguments[3])) {
      reply = protocol::PackHelp(*help);
    }
  } else {
    std::fprintf(stderr, "usage: %s groups FILE | help FILE GROUP NAME\n", argc > 0 ? argv[0] : "tavrel-reference-reader");
    return 2;
  }
  return WriteAll(STDOUT_FILENO, reply) ? 0 : 1;
}
