#include "lib/mem.h"

#include "lib/math.h"

namespace tolgar {

bool GrowToPowerOfTwo(int32_t capacity, int32_t& needed) {
  if (needed > capacity) {
    // 32-bit result: a count above 2^30 wraps, as it would in the array's own
    // length type.
    int32_t power = CeilLog2(static_cast<uint32_t>(needed));
    needed = static_cast<int32_t>(static_cast<uint32_t>(uint64_t{1} << power));
    return true;
  }
  return needed == 0 && capacity > 0;
}

}  // namespace tolgar
