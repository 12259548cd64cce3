// The evaluation's constant tables and the weights derived from the options.
#pragma once

#include <cstdint>

#include "engine/game/board.h"

namespace tolgar {

constexpr int16_t kDoubleCheckPenalty = 270;
constexpr int16_t kKingSideCastleBonus = 10;
constexpr int16_t kQueenSideCastleBonus = 7;

// What the style options ask of the evaluation and of the generator's
// scores. The code that applies the options keeps it current, so neither
// reads the option store.
struct EvalStyle {
  int32_t materialPositional = 0;
  int32_t passiveActive = 0;
  int32_t pawnStructure = 0;
  int32_t randomValue = 0;
  bool randomPlay = false;
};

struct EvalWeights {
  static const int16_t kMaterial[kMaxKind + 1];
  int16_t threat[kMaxKind + 1] = {};
  int16_t mobility[kMaxKind + 1] = {};
  uint8_t centre[kBoardCells] = {};
  int16_t mobilityBonus[kBoardCells] = {};
  EvalStyle style;
};

extern EvalWeights weights;

// Recomputes centre table, mobility bonus and the threat and mobility
// weights, from the style in `weights.style`.
void SetUpWeights();
// The weight randomiser: identity unless "Random Play" is on.
int32_t RandomizeWeight(int32_t x);

}  // namespace tolgar
