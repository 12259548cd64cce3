// The legal-move filter at the root, and legality of single moves.
#pragma once

#include <cstdint>

#include "engine/game/board.h"

namespace tolgar {

namespace generation {
struct StandardPassState;
}
struct Generator;

// The legal root moves of a search thread's root position.
struct LegalFilter {
  int32_t rootMoveCount = 0;
  uint16_t generatedIndex[kRootMoveCapacity] = {};
  uint16_t bookWeight[kRootMoveCapacity] = {};
  // The weights come from a Polyglot book: a move is chosen in proportion to
  // its weight, not evenly among the candidates.
  bool bookByWeight = false;
  // The book's entries for the position that name no legal move, and the
  // code of the first; they weigh nothing.
  int32_t bookIllegal = 0;
  uint16_t bookIllegalMove = 0;
};

// Keeps the legal moves of the list generated at pos.listStart, in order,
// and notes in `legal` where each stood and its book weight: that of the
// position it leads to in the engine's own book, or that of the move in a
// Polyglot book, which keys the position before the move.
void FilterLegalMoves(SearchBoard& pos, Generator& gen, generation::StandardPassState& sets, LegalFilter& legal);
// Makes board.currentMove on the search position without switching sides and
// answers whether the move was legal there: no castling out of check, and
// the mover's king cannot be taken afterwards. Reads the generator's outputs
// for the position before the move and leaves the move list as it is.
bool MakeIfLegal(SearchBoard& pos, Generator& gen, generation::StandardPassState& sets);
// Whether the side to move of the search position has a legal move. Generates
// the position's moves at board.listStart and overwrites the generator's
// outputs; the position is left as it was.
bool AnyLegalMove(SearchBoard& pos, Generator& gen, generation::StandardPassState& sets);

}  // namespace tolgar
