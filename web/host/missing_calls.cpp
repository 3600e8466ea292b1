// System calls that emscripten's C library declares but does not have. A browser can
// start no program and reserve no disk space, so both refuse as a system without them
// does, and their callers take that path: 运行 answers "0", and a file is rewritten
// without reserving its space first.
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>

extern "C" {

int fallocate(int, int, off_t, off_t) {
  errno = ENOSYS;
  return -1;
}

int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, char* const[],
                 char* const[]) {
  return ENOSYS;
}

}
