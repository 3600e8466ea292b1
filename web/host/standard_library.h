// What emscripten 3.1.6's C and C++ libraries (musl and an older libc++) lack of what the
// engine uses. Every file of the browser build includes this first (-include); with a
// newer emscripten the parts it has drop out.
#pragma once

#include <bit>
#include <cerrno>
#include <cstdio>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

// Renaming without replacing is not a call of its file system: the caller's fallback
// checks for the target just before an ordinary rename.
#if !defined(RENAME_NOREPLACE)
#define RENAME_NOREPLACE 1
inline int renameat2(int, const char*, int, const char*, unsigned) {
  errno = ENOSYS;
  return -1;
}
#endif
