// The legal-move filter at the root and the recognition of drawn material.
#pragma once

#include <cstdint>

#include "engine/game/board.h"

namespace tolgar {

struct Worker;

// The legal root moves of a search thread's root position.
struct LegalFilter {
  int32_t rootMoveCount = 0;
  uint16_t generatedIndex[kRootMoveCapacity] = {};
  uint16_t bookWeight[kRootMoveCapacity] = {};
};

// Signatures of the drawn material balances, built with the game.
struct DrawSignatures {
  uint32_t pieceSignature[2 * kChessKinds + 1] = {};  // [code + 6], code 0 unused
  uint32_t drawSlots[32] = {};
};

extern DrawSignatures drawSignatures;

void FilterLegalMoves(Worker& w);
// Makes board.currentMove on the search position without switching sides and
// answers whether the move was legal there: no castling out of check, and
// the mover's king cannot be taken afterwards. Reads the generator's outputs
// for the position before the move and leaves the move list as it is.
bool MakeIfLegal(Worker& w);
// Whether the side to move of the search position has a legal move. Generates
// the position's moves at board.listStart and overwrites the generator's
// outputs; the position is left as it was.
bool AnyLegalMove(Worker& w);
void BuildDrawSignatures();
// 0 not recognised, 1 recognised but a side score is 750 or more, 2 drawn.
int RecognizeLowMaterial(const Position& position, uint16_t moverScore, uint16_t otherScore);

}  // namespace tolgar
