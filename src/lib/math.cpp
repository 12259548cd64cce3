#include "lib/math.h"

namespace tolgar {

RandomGenerator randomGenerator;

uint32_t Random(uint32_t n) {
  randomGenerator.seed = randomGenerator.seed * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(randomGenerator.seed) * n) >> 32);
}

uint32_t Random32() {
  uint32_t low = Random(65536);
  uint32_t high = Random(65536);
  return low + 65536u * high;
}

int32_t RoundDiv(int32_t a, int32_t b) {
  return a >= 0 ? (a + b / 2) / b : (a - b / 2) / b;
}

int64_t RoundDiv64(int64_t dividend, int64_t divisor) {
  return (dividend + divisor / 2) / divisor;
}

int32_t Clamp(int32_t low, int32_t value, int32_t high) {
  if (low > value) return low;
  if (high < value) return high;
  return value;
}

void DivModWordByByte(uint16_t dividend, uint8_t divisor, uint8_t& quotient, uint8_t& remainder) {
  quotient = static_cast<uint8_t>(dividend / divisor);
  remainder = static_cast<uint8_t>(dividend % divisor);
}

void DivModQwordByDword(uint64_t dividend, uint32_t divisor, uint32_t& quotient, uint32_t& remainder) {
  quotient = static_cast<uint32_t>(dividend / divisor);
  remainder = static_cast<uint32_t>(dividend % divisor);
}

int32_t CeilLog2(uint32_t n) {
  if (n == 0) return -1;
  int32_t c = 0;
  while (c < 32 && (uint64_t{1} << c) < n) ++c;
  return c;
}

}  // namespace tolgar
