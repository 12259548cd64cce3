// Recognition of material with which neither side can force a win.
#pragma once

#include <cstdint>

#include "engine/game/types.h"

namespace tolgar {

// Signatures of the drawn material balances, built with the game.
struct DrawSignatures {
  uint32_t pieceSignature[2 * kChessKinds + 1] = {};  // [code + 6], code 0 unused
  uint32_t drawSlots[32] = {};
};

extern DrawSignatures drawSignatures;

void BuildDrawSignatures();
// Below this score of each side, RecognizeLowMaterial is worth asking.
constexpr uint16_t kLowMaterialScore = 1150;

// 0 not recognised, 1 recognised but a side score is 750 or more, 2 drawn.
int RecognizeLowMaterial(const Position& position, uint16_t moverScore, uint16_t otherScore);

}  // namespace tolgar
