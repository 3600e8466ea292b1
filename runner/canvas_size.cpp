#include "runner/canvas_size.h"

#include <cstdlib>

namespace tavrel {

bool ParseCanvasSize(const std::string& text, int& width, int& height) {
  size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  auto side = [](const std::string& digits, int& value) {
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    value = std::atoi(digits.c_str());
    return value >= 1 && value <= kMaxCanvasSide;
  };
  return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

}  // namespace tavrel
