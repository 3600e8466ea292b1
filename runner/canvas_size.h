// The canvas size that tavrel-run's --canvas and a grading task's task.ini give as "WxH".
#pragma once

#include <string>

namespace tavrel {

// The largest canvas side accepted.
inline constexpr int kMaxCanvasSide = 16384;

// "WxH" with both sides whole numbers from 1 to kMaxCanvasSide.
bool ParseCanvasSize(const std::string& text, int& width, int& height);

}  // namespace tavrel
