// Sorting of 16-bit keys that carry a parallel array of 32-bit values.
#pragma once

#include <cstdint>

namespace tolgar {

// Sorts keys[0..n-1] ascending in place, moving values[i] with keys[i].
// Stable: equal keys keep their order. n <= 1 leaves both arrays untouched.
void SortByKey(int32_t n, int16_t* keys, uint32_t* values);

}  // namespace tolgar
