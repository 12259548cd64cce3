/*
 * Draws random numbers and does integer division, clamping and logarithms at exact widths. Random
 * advances the one shared seed, and Random32 and RandomByWeight draw only through it, so the
 * number and order of calls decide each later value. The other functions keep no state.
 */
#include "lib/math.h"

namespace tolgar {

RandomGenerator randomGenerator;

uint32_t Random(uint32_t n) {
  randomGenerator.seed = randomGenerator.seed * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(randomGenerator.seed) * n) >> 32);
}

uint32_t Random32() {
  // Two statements fix which draw becomes the low half; inside one expression the order would be
  // unspecified.
  uint32_t low = Random(65536);
  uint32_t high = Random(65536);
  return low + 65536u * high;
}

int32_t RandomByWeight(const uint32_t* weights, int32_t count) {
  uint32_t total = 0;
  for (int32_t i = 0; i < count; ++i) total += weights[i];
  uint32_t draw = Random(total);
  // The loop needs no bound because draw is below the total. Weights 2, 0, 3 with draw 2 leave 0
  // after the first, pass the zero weight and return 2.
  int32_t i = 0;
  while (draw >= weights[i]) draw -= weights[i++];
  return i;
}

// The rounding helpers work in their stated widths and wrap like the machine
// arithmetic they stand for, instead of overflowing into undefined behaviour.
static int32_t WrapAdd32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t RoundDiv(int32_t a, int32_t b) {
  int32_t half = b / 2;
  // The half takes the sign of a: -7 / 2 becomes -8 / 2 = -4.
  int32_t shifted = a >= 0 ? WrapAdd32(a, half) : WrapAdd32(a, -half);
  // Widened so that the one quotient that does not fit (-2^31 / -1) wraps too.
  return static_cast<int32_t>(static_cast<int64_t>(shifted) / b);
}

int64_t RoundDiv64(int64_t dividend, int64_t divisor) {
  int64_t shifted = static_cast<int64_t>(static_cast<uint64_t>(dividend) + static_cast<uint64_t>(divisor / 2));
  // Dividing the smallest 64-bit value by -1 would overflow, so this case negates in unsigned
  // arithmetic.
  if (divisor == -1) return static_cast<int64_t>(0 - static_cast<uint64_t>(shifted));
  return shifted / divisor;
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
  while ((uint64_t{1} << c) < n) ++c;
  return c;
}

}  // namespace tolgar
