// Memory that scripts ask for. Under a memory cgroup (a school's desktop session, the
// grader) the kernel promises every allocation and then ends the whole program when the
// memory is touched beyond the group's limit, so std::bad_alloc never comes. Built-ins
// whose allocations a script can make large ask here first, and a request that does not
// fit fails the line with "内存不足" (the executor turns std::bad_alloc into that error).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/allocator.h"

namespace tavrel {

// A text on its way from a built-in into a variable is held up to five times at once: the
// built-in's result, the token that takes the call's place, the argument of 赋值, the value
// it assigns, and the variable. Measured: 取重复文本 of 50 MB peaks at 250 MB.
inline constexpr uint32_t kTextCopies = 5;

// Throws std::bad_alloc unless `bytes` more fit `copies` times over in the memory this
// process may still use (twice by default: an array or a picture and one copy of it).
// Requests below 16 MiB pass without a look.
void EnsureScriptMemory(uint64_t bytes, uint32_t copies = 2);
// The same question without the exception: false when EnsureScriptMemory would throw.
bool FitsScriptMemory(uint64_t bytes, uint32_t copies = 2);

// The bytes this process may still use: the least room left under the memory limits of
// its cgroup and the cgroups above it (v2 memory.max less memory.current, v1
// memory.limit_in_bytes less memory.usage_in_bytes, both without the file cache that the
// kernel reclaims first), and the machine's available memory.
uint64_t AvailableMemory();

// What a script holds in total is looked at every kMemoryLookStep bytes that the program
// asks for (BytesAllocated), after the line that asked; the line fails when less than
// kMemoryReserve is left then. The reserve covers what one line may take between two looks
// without a check of its own: a few copies of a value under the 16 MiB that
// EnsureScriptMemory lets pass, and the next look's step.
inline constexpr uint64_t kMemoryLookStep = uint64_t{8} << 20;
inline constexpr uint64_t kMemoryReserve = uint64_t{96} << 20;

// Throws std::bad_alloc when, at a look, the memory left is below kMemoryReserve. Cheap
// between looks: the executor calls it after every line.
void LookAtScriptMemory();
extern uint64_t g_nextMemoryLook;
inline void CheckScriptMemory() {
  if (BytesAllocated() >= g_nextMemoryLook) LookAtScriptMemory();
}

// Appends `piece` to a text that becomes a script's value, checking first with
// EnsureScriptMemory (kTextCopies) whenever the text must grow.
void AppendScriptText(std::string& text, std::string_view piece);

}  // namespace tavrel
