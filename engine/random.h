// The random generator of the scripts' thread: a linear congruential generator whose
// state starts at 1 in every process and persists across runs.
#pragma once

#include <cstdint>

namespace tavrel {

// A whole seed sets the state (taken as 32 unsigned bits).
void SeedRandom(uint32_t seed);
// Seeds from the milliseconds since the system started plus a counter, so that two clock
// seedings within one millisecond still differ.
void SeedRandomFromClock();
// The next value, 0 to 32767.
int32_t NextRandom();
// A whole number between the bounds, as 取随机数 draws it.
int32_t RandomBetween(int32_t low, int32_t high);
// Milliseconds since the system started (32 bits, wrapping).
uint32_t MillisecondsSinceBoot();

}  // namespace tavrel
