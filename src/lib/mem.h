// The growth rule of the dynamic arrays that grow one element at a time.
#pragma once

#include <cstdint>

namespace tolgar {

// Before appending element number k (from 1), ask with capacity = the current
// length and needed = k; when the result is true, resize to the new needed.
// needed > capacity: needed becomes the smallest power of two not below it,
// true. needed = 0 while capacity > 0: true, needed stays 0. Otherwise false.
// The length thus runs 1, 2, 4, 8, ... and changes only when the array is full.
bool GrowToPowerOfTwo(int32_t capacity, int32_t& needed);

}  // namespace tolgar
