// Rounding divisions, range limits and the program's one random generator.
#pragma once

#include <cstdint>

namespace tolgar {

// The linear congruential generator shared by the whole program:
// seed := seed * 134775813 + 1 (mod 2^32).
struct RandomGenerator {
  uint32_t seed = 0;
};

extern RandomGenerator randomGenerator;

// A value from 0 to n - 1: the upper half of the 64-bit product seed * n.
uint32_t Random(uint32_t n);
// Low 16 bits from the first draw, high 16 bits from the second.
uint32_t Random32();
// A place from 0 to count - 1, each drawn in proportion to its weight (a
// weight of 0 is never drawn), with one draw of Random. The weights' sum is
// at least 1 and fits 32 bits.
int32_t RandomByWeight(const uint32_t* weights, int32_t count);

// Quotient rounded to nearest, halves away from zero (for b > 0).
int32_t RoundDiv(int32_t a, int32_t b);
// (dividend + divisor / 2) / divisor: halves rounded up for positive operands.
int64_t RoundDiv64(int64_t dividend, int64_t divisor);
// low when value is below it, else high when value is above it; low wins when
// the bounds are crossed.
int32_t Clamp(int32_t low, int32_t value, int32_t high);
// The caller guarantees that the quotient fits the narrow result.
void DivModWordByByte(uint16_t dividend, uint8_t divisor, uint8_t& quotient, uint8_t& remainder);
void DivModQwordByDword(uint64_t dividend, uint32_t divisor, uint32_t& quotient, uint32_t& remainder);
// -1 for 0, else the smallest c with 2^c >= n.
int32_t CeilLog2(uint32_t n);

}  // namespace tolgar
