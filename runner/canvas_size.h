// The canvas size that tavrel-run's --canvas and a grading task's task.ini give as "WxH".
#pragma once

#include <cstdint>
#include <string>

namespace tavrel {

// The canvas that tavrel-run draws on without --canvas.
inline constexpr int kDefaultCanvasWidth = 800;
inline constexpr int kDefaultCanvasHeight = 600;

// The largest canvas side accepted.
inline constexpr int kMaxCanvasSide = 16384;

// "WxH" with both sides whole numbers from 1 to kMaxCanvasSide.
bool ParseCanvasSize(const std::string& text, int& width, int& height);

// What tavrel-run needs for a canvas of that size: the drawing and the picture of it that
// a window would show, 4 bytes a pixel each, and room beside them for the program, its
// libraries and the script.
uint64_t CanvasMemoryNeed(int width, int height);
inline constexpr uint64_t kMemoryBesideCanvas = uint64_t{192} << 20;

// The memory tavrel-run may still take: AvailableMemory (the machine and its cgroups), and
// the address space its RLIMIT_AS leaves.
uint64_t RunnerMemoryRoom();

// "a canvas of 16384x16384 needs 2240 MiB of memory; 900 MiB are available": the message
// of a canvas that does not fit in `room` bytes, "" for one that does.
std::string CanvasMemoryProblem(int width, int height, uint64_t room);

}  // namespace tavrel
