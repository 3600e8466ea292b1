/*
 * Parses "WxH" sizes, estimates the memory a canvas of that size needs, measures the memory this
 * process may still take, and turns a shortfall into a message. CanvasMemoryProblem joins them by
 * setting CanvasMemoryNeed against a room, which callers can take from RunnerMemoryRoom.
 */
#include "runner/canvas_size.h"

#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/memory_limit.h"

namespace tavrel {

bool ParseCanvasSize(const std::string& text, int& width, int& height) {
  size_t x = text.find('x');
  // The 'x' needs something on both sides: "x600" and "800x" fail here. Only the first 'x' splits,
  // so in "8x6x2" the height "6x2" fails the digit check.
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  auto side = [](const std::string& digits, int& value) {
    // Five digits at most keeps atoi inside an int before the range check, so "000800" is refused
    // even though its value fits.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    value = std::atoi(digits.c_str());
    return value >= 1 && value <= kMaxCanvasSide;
  };
  return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

uint64_t CanvasMemoryNeed(int width, int height) {
  constexpr uint64_t kImages = 2, kBytesPerPixel = 4;
  // Example: 800x600 needs 800 * 600 * 2 * 4 = 3,840,000 bytes plus the 192 MiB beside the canvas.
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * kImages * kBytesPerPixel + kMemoryBesideCanvas;
}

uint64_t RunnerMemoryRoom() {
  uint64_t room = AvailableMemory();
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    // statm's first field: the pages of the address space in use now.
    uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const uint64_t used = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // Once the address space in use reaches the limit, the room is 0 rather than a wrapped-around
    // value.
    room = std::min<uint64_t>(room, limit.rlim_cur > used ? limit.rlim_cur - used : 0);
  }
  return room;
}

std::string CanvasMemoryProblem(int width, int height, uint64_t room) {
  const uint64_t need = CanvasMemoryNeed(width, height);
  if (need <= room) return std::string();
  return "a canvas of " + std::to_string(width) + "x" + std::to_string(height) + " needs " + std::to_string(need >> 20) +
         " MiB of memory; " + std::to_string(room >> 20) + " MiB are available";
}

}  // namespace tavrel
