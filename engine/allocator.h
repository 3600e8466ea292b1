// The C library's allocator as the programs that run scripts use it, and the count of what
// they ask it for.
#pragma once

#include <atomic>
#include <cstdint>

namespace tavrel {

// A text that a script grows past 128 KiB would otherwise move into pages mapped for it
// alone, and every copy of it (an argument, a result) would map, fault in and unmap fresh
// pages: a script that builds a long text slows down many times over at that size. Blocks
// up to 32 MiB come from the heap instead, and up to 64 MiB of freed heap is kept.
void TuneAllocatorForScripts();

// Every operator new of the program adds its size here; nothing is taken off when memory is
// freed. A script holds memory through many allocations that are each too small to be worth
// a look at the memory left (a text in each member of an array, a local variable in each of
// a thousand nested 调用); this count tells the executor when enough has been asked for
// since its last look that it should look again (CheckScriptMemory, memory_limit.h).
extern std::atomic<uint64_t> g_bytesAllocated;

inline uint64_t BytesAllocated() { return g_bytesAllocated.load(std::memory_order_relaxed); }

}  // namespace tavrel
