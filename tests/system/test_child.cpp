// The program that the 运行 tests start. Usage:
//   tavrel_test_child PIDFILE OUTFILE MILLISECONDS [WORD...]
// It writes its process id to PIDFILE at once, waits MILLISECONDS, then writes whether its
// standard input was at its end, then each WORD on a line of its own, to OUTFILE; the
// file appears whole, through a rename.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

bool WriteWhole(const std::string& path, const std::string& text) {
  std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fclose(file) == 0 && ok;
  return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  if (!WriteWhole(argv[1], std::to_string(getpid()) + "\n")) return 3;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
  char byte;
  std::string text = read(STDIN_FILENO, &byte, 1) == 0 ? "stdin:end\n" : "stdin:open\n";
  for (int i = 4; i < argc; ++i) text += std::string(argv[i]) + "\n";
  return WriteWhole(argv[2], text) ? 0 : 4;
}
