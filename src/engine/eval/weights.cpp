#include "engine/eval/weights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib/math.h"

namespace tolgar {

EvalWeights weights;

// clang-format off
const int16_t EvalWeights::kMaterial[kMaxKind + 1] = {
    0, 100, 237, 234, 444, 876, 350,            // none, chess pawn .. king
    72, 110, 100, 170, 200,                     // shogi pawn, knight, lance, silver, gold
    200, 200, 200, 200, 454, 664};              // promoted pawn, knight, lance, silver, horse, dragon
// clang-format on

namespace {

// Source of the mobility weights; 0 for the kinds without a mobility term.
constexpr int16_t kMobilityBase[kMaxKind + 1] = {0, 6, 10, 6, 4, 1, 5, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr int32_t kThreatDivisor = 5000;
constexpr int32_t kMobilityDivisor = 100;
constexpr int32_t kPercent = 100;
constexpr double kMobilityCeiling = 11.0;
constexpr double kMobilityScale = 8.0;

void FillCentreTable() {
  std::memset(weights.centre, 0, sizeof weights.centre);
  for (int k = 0; k < board.squareCount; ++k) {
    const int square = board.squareList[k];
    int x, y;
    SquareCoords(square, x, y);
    const int dx = x <= board.lastFile / 2 ? x : board.lastFile - x;
    const int dy = y <= board.lastRank / 2 ? y : board.lastRank - y;
    weights.centre[square] = static_cast<uint8_t>(1 + std::min(dx, dy));
  }
}

// Bonus for the number of moves: rises quickly, saturates at 11.
void FillMobilityBonus() {
  for (int n = 0; n < kBoardCells; ++n) {
    const double bonus = kMobilityCeiling * (1.0 - std::exp(-n / kMobilityScale));
    weights.mobilityBonus[n] = static_cast<int16_t>(std::lround(bonus));
  }
}

}  // namespace

int32_t RandomizeWeight(int32_t x) {
  if (!weights.style.randomPlay) return x;
  const int32_t b = weights.style.randomValue;
  const int32_t r = static_cast<int32_t>(Random(static_cast<uint32_t>(2 * b + 1)));
  return (x * (kPercent + b - r) + kPercent / 2) / kPercent;
}

void SetUpWeights() {
  FillCentreTable();
  FillMobilityBonus();
  const int32_t materialStyle = weights.style.materialPositional;
  const int32_t activeStyle = weights.style.passiveActive;
  for (int k = 1; k <= kMaxKind; ++k) {
    weights.threat[k] = static_cast<int16_t>(
        RandomizeWeight(EvalWeights::kMaterial[k] * materialStyle / kThreatDivisor));
    weights.mobility[k] = static_cast<int16_t>(RandomizeWeight(kMobilityBase[k] * activeStyle / kMobilityDivisor));
  }
}

}  // namespace tolgar
