// The canvas size that tavrel-run's --canvas and a grading task's task.ini give as "WxH".
#pragma once

#include <string>

namespace tavrel {

// The canvas that tavrel-run draws on without --canvas.
inline constexpr int kDefaultCanvasWidth = 800;
inline constexpr int kDefaultCanvasHeight = 600;

// The largest canvas side accepted.
inline constexpr int kMaxCanvasSide = 16384;

// "WxH" with both sides whole numbers from 1 to kMaxCanvasSide.
bool ParseCanvasSize(const std::string& text, int& width, int& height);

}  // namespace tavrel
