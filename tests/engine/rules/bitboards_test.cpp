#include "engine/rules/bitboards.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tolgar::bitboards {
namespace {

// A slider's lines and the lookup that answers for all of them at once.
struct Family {
  const char* name;
  std::vector<int> lines;
  Squares (*lookUp)(int sq, Squares occupied);
};

Squares QueenReach(int sq, Squares occupied) { return StraightReach(sq, occupied) | DiagonalReach(sq, occupied); }

const Family kRook{"Rook", {0, 1, 2, 3}, StraightReach};
const Family kBishop{"Bishop", {4, 5, 6, 7}, DiagonalReach};
const Family kQueen{"Queen", {0, 1, 2, 3, 4, 5, 6, 7}, QueenReach};

void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }
std::string FamilyName(const testing::TestParamInfo<Family>& info) { return info.param.name; }

// The reach line by line, as the move writer walks it.
Squares ReachPerLine(const Family& f, int sq, Squares occupied) {
  Squares reach = 0;
  for (int line : f.lines) {
    int blocker;
    reach |= Reach(line, sq, occupied, blocker);
  }
  return reach;
}

Squares Rays(const Family& f, int sq) {
  Squares rays = 0;
  for (int line : f.lines) rays |= kTables.ray[line][sq];
  return rays;
}

void ExpectSameReach(const Family& f, int sq, Squares occupied) {
  EXPECT_EQ(f.lookUp(sq, occupied), ReachPerLine(f, sq, occupied))
      << f.name << " on square " << sq << ", occupied 0x" << std::hex << occupied;
}

class SliderLookUpTest : public testing::TestWithParam<Family> {};

// Occupancies of every density, the slider's own square and the edges
// included: sparse ones leave long lines, dense ones block next door.
TEST_P(SliderLookUpTest, RandomOccupanciesOnEverySquare) {
  const Family& f = GetParam();
  std::mt19937_64 random(20261215);
  constexpr int kPerSquare = 3000;
  for (int sq = 0; sq < kSquares; ++sq) {
    ExpectSameReach(f, sq, 0);
    ExpectSameReach(f, sq, ~Squares{0});
    for (int i = 0; i < kPerSquare; ++i) {
      Squares occupied = random();
      for (int thin = i % 4; thin > 0; --thin) occupied &= random();
      if (i % 5 == 0) occupied |= random();
      ExpectSameReach(f, sq, occupied);
    }
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Sliders, SliderLookUpTest, testing::Values(kRook, kBishop, kQueen), FamilyName);

class LineFamilyTest : public testing::TestWithParam<Family> {};

// Every occupancy of a square's lines, edge squares included, with random
// pieces off the lines, which must make no difference.
TEST_P(LineFamilyTest, EveryOccupancyOfTheLines) {
  const Family& f = GetParam();
  std::mt19937_64 random(1215);
  for (int sq = 0; sq < kSquares; ++sq) {
    const Squares rays = Rays(f, sq);
    Squares onLines = 0;
    do {
      ExpectSameReach(f, sq, onLines | (random() & ~rays));
      onLines = (onLines - rays) & rays;
    } while (onLines != 0 && !HasFailure());
  }
}

INSTANTIATE_TEST_SUITE_P(Families, LineFamilyTest, testing::Values(kRook, kBishop), FamilyName);

}  // namespace
}  // namespace tolgar::bitboards
