// Settings of the C library's allocator for the programs that run scripts.
#pragma once

namespace tavrel {

// A text that a script grows past 128 KiB would otherwise move into pages mapped for it
// alone, and every copy of it (an argument, a result) would map, fault in and unmap fresh
// pages: a script that builds a long text slows down many times over at that size. Blocks
// up to 32 MiB come from the heap instead, and up to 64 MiB of freed heap is kept.
void TuneAllocatorForScripts();

}  // namespace tavrel
