#include "engine/allocator.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace tavrel {

std::atomic<uint64_t> g_bytesAllocated{0};

void TuneAllocatorForScripts() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace tavrel

// The program's operator new counts what it hands out and otherwise does what the standard
// library's does. operator delete is replaced with it, so that both sides of every
// allocation are the C library's malloc and free (which the sanitizers also watch).
void* operator new(std::size_t size) {
  tavrel::g_bytesAllocated.fetch_add(size, std::memory_order_relaxed);
  for (;;) {
    if (void* block = std::malloc(size ? size : 1)) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
