/*
 * One 32-bit state is shared by every function here. Seeding sets the state, and NextRandom
 * advances it by a linear congruential step and returns bits 16 to 30. RandomBetween folds that
 * value into a range.
 */
#include "engine/random.h"

#include <algorithm>
#include <ctime>

namespace tavrel {

namespace {
uint32_t g_state = 1;
uint32_t g_clockSeedCounter = 0;
}  // namespace

uint32_t MillisecondsSinceBoot() {
  timespec ts;
  // CLOCK_BOOTTIME keeps counting while the machine is suspended, as the time since start-up should.
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void SeedRandom(uint32_t seed) { g_state = seed; }

void SeedRandomFromClock() {
  uint32_t t = MillisecondsSinceBoot();
  g_state = t + g_clockSeedCounter;
  // The counter grows by 100 to 355 on each seeding, so that a second seeding within the same
  // millisecond starts elsewhere. For example, t=1000 with the counter at 0 gives state 1000, and
  // the counter becomes 232+100=332.
  g_clockSeedCounter += ((t + g_clockSeedCounter) & 0xFFu) + 100u;
}

int32_t NextRandom() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int32_t>((g_state >> 16) & 0x7FFFu);
}

int32_t RandomBetween(int32_t low, int32_t high) {
  low = std::max(low, 0);
  high = std::max(high, 0);
  int32_t lo = std::min(low, high), hi = std::max(low, high);
  if (lo == hi) return lo;
  int64_t span = static_cast<int64_t>(hi) - lo;
  if (span == 2147483647) span = 2147483646;
  return static_cast<int32_t>(lo + NextRandom() % (span + 1));
}

}  // namespace tavrel
