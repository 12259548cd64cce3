#include "lib/sorts.h"

namespace tolgar {

// Where key belongs in the sorted keys[0..count-1]: after every key not above
// it, which is what keeps the sort stable. The probe interpolates between the
// end keys of the range and falls back to the middle when they are equal.
static int32_t InsertionPoint(const int16_t* keys, int32_t count, int16_t key) {
  int32_t lo = 0;
  int32_t hi = count - 1;
  while (lo <= hi) {
    int32_t mid;
    if (keys[hi] == keys[lo]) {
      mid = (lo + hi) / 2;
    } else {
      int64_t offset = static_cast<int64_t>(key - keys[lo]) * (hi - lo) / (keys[hi] - keys[lo]);
      mid = static_cast<int32_t>(lo + offset);
      if (mid < lo) mid = lo;
      if (mid > hi) mid = hi;
    }
    if (keys[mid] > key)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return lo;
}

void SortByKey(int32_t n, int16_t* keys, uint32_t* values) {
  for (int32_t i = 1; i < n; ++i) {
    int16_t key = keys[i];
    uint32_t value = values[i];
    int32_t at = InsertionPoint(keys, i, key);
    for (int32_t j = i; j > at; --j) {
      keys[j] = keys[j - 1];
      values[j] = values[j - 1];
    }
    keys[at] = key;
    values[at] = value;
  }
}

}  // namespace tolgar
