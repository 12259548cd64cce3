// Making and unmaking moves on the search position, the rules table and the
// repetition table of the game.
#pragma once

#include <cstdint>

#include "engine/game/board.h"

namespace tolgar {

namespace generation {
struct StandardPassState;
}
struct Generator;

void MakeMove(Position& position, const Move& move);
void UnmakeMove(Position& position, const Move& move);
// Act on board.currentMove; nullptr is the null move.
void MakeCurrentMove(SearchBoard& pos);
void UnmakeCurrentMove(SearchBoard& pos);
void MovePieceKeyed(Position& position, int from, int to);
// The search position's index key after `move`, as far as the pieces that
// move, the captured piece and the lost en-passant square tell it; castling
// rights, the rook of a castling, a new en-passant square and the victim of
// an en-passant capture are left out. Good enough to fetch a table line early.
uint32_t IndexKeyAfter(const Position& position, const Move& move);

struct RulesEntry {
  void (*generate)(SearchBoard&, Generator&, generation::StandardPassState&);
  void (*unmake)(Position&, const Move&);
  void (*make)(Position&, const Move&);
};
constexpr int kGameCount = 7;
constexpr int kChessGame = 2;
extern const RulesEntry kRulesTable[kGameCount];

constexpr int kRepetitionSlots = 2048;

struct RepetitionTable {
  uint32_t checkKey[kRepetitionSlots] = {};
  uint32_t count[kRepetitionSlots] = {};
  int32_t used = 0;
};

extern RepetitionTable repetitions;

void RecordPosition(const Position& position);
uint32_t CountRepetitions(const Position& position);
void ResetRepetitions(Position& position);

}  // namespace tolgar
