#include "engine/rules/bitboards.h"

#include <cstddef>
#include <vector>

namespace tolgar::bitboards {

namespace {

// Each square searches its factor from a stream of its own, started from
// kFactorSeed, the square, its family and a small seed. Any seed finds a
// factor in the end; these are, per square, the one of 0-255 whose stream
// gives a factor soonest, so that start-up tries about 8,000 candidates in
// all instead of about two million.
constexpr uint64_t kFactorSeed = 0x5eed0f7a3c4b2d19ull;
// clang-format off
constexpr uint8_t kSquareSeeds[2][kSquares] = {  // straight lines, diagonals
    {
        158, 78,  117, 18,  184, 180, 121, 117, 224, 194, 66,  3,  3,   148, 197, 34,  38,  199, 255, 202, 195, 60,
        24,  169, 73,  157, 44,  235, 144, 55,  193, 189, 195, 42, 248, 201, 74,  57,  134, 228, 96,  80,  164, 65,
        229, 75,  152, 185, 231, 102, 64,  159, 255, 173, 83,  83, 44,  191, 44,  192, 56,  118, 138, 239,
    },
    {
        236, 151, 74,  18,  207, 141, 222, 252, 108, 45,  193, 209, 180, 16,  162, 115, 65, 150, 152, 1,   136, 66,
        213, 156, 11,  188, 103, 74,  1,   190, 136, 106, 131, 222, 5,   168, 1,   148, 56, 255, 61,  149, 104, 249,
        230, 41,  253, 211, 205, 202, 246, 120, 171, 159, 247, 191, 99,  246, 151, 178, 27, 161, 102, 123,
    }};
// clang-format on

struct FactorSource {
  uint64_t state;

  uint64_t Next() {  // splitmix64
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Few bits set: such factors move few copies of each square upward and
  // so collide less often.
  uint64_t Sparse() { return Next() & Next() & Next(); }
};

// The search's scratch: every occupancy of one square's mask with what it
// lets the slider reach, and per table slot the try that last wrote it.
struct Scratch {
  std::vector<Squares> occupancy;
  std::vector<Squares> reach;
  std::vector<uint32_t> triedBy;
  std::vector<Squares> slot;
};

Squares ReachPerLine(const int (&lines)[4], int sq, Squares occupied) {
  Squares reach = 0;
  for (int line : lines) {
    int blocker;
    reach |= Reach(line, sq, occupied, blocker);
  }
  return reach;
}

// Whether every occupancy lands on a slot of its own or on one that
// answers the same; fills the slots as it goes.
bool Gathers(Squares factor, int shift, uint32_t attempt, Scratch& s) {
  for (size_t i = 0; i < s.occupancy.size(); ++i) {
    const size_t index = (s.occupancy[i] * factor) >> shift;
    if (s.triedBy[index] != attempt) {
      s.triedBy[index] = attempt;
      s.slot[index] = s.reach[i];
    } else if (s.slot[index] != s.reach[i]) {
      return false;
    }
  }
  return true;
}

// Finds sq's factor and writes its slice of the table from `offset`;
// answers the offset after it.
uint32_t FillSquare(int family, const int (&lines)[4], int sq, uint32_t offset, LineKey& key, Squares* table,
                    Scratch& s) {
  key.mask = LineMask(lines, sq);
  const int bits = std::popcount(key.mask);
  key.shift = static_cast<uint8_t>(kSquares - bits);
  key.offset = offset;
  const size_t size = size_t{1} << bits;
  s.occupancy.clear();
  s.reach.clear();
  Squares occupied = 0;
  do {  // every subset of the mask, the empty one first
    s.occupancy.push_back(occupied);
    s.reach.push_back(ReachPerLine(lines, sq, occupied));
    occupied = (occupied - key.mask) & key.mask;
  } while (occupied != 0);
  s.triedBy.assign(size, 0);
  s.slot.assign(size, 0);
  FactorSource source{kFactorSeed ^ (static_cast<uint64_t>(family * kSquares + sq) << 8 | kSquareSeeds[family][sq])};
  for (uint32_t attempt = 1;; ++attempt) {
    const Squares factor = source.Sparse();
    if (!Gathers(factor, key.shift, attempt, s)) continue;
    key.factor = factor;
    for (size_t i = 0; i < size; ++i) table[offset + i] = s.triedBy[i] == attempt ? s.slot[i] : 0;
    return offset + static_cast<uint32_t>(size);
  }
}

}  // namespace

SliderTables::SliderTables() {
  Scratch scratch;
  uint32_t offset = 0;
  for (int sq = 0; sq < kSquares; ++sq)
    offset = FillSquare(0, kStraightLines, sq, offset, straight[sq], reach, scratch);
  for (int sq = 0; sq < kSquares; ++sq)
    offset = FillSquare(1, kDiagonalLines, sq, offset, diagonal[sq], reach, scratch);
}

const SliderTables sliderTables;

}  // namespace tolgar::bitboards
