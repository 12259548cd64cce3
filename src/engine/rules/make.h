// Making and unmaking moves on the search position, the rules table and the
// repetition table of the game.
#pragma once

#include <cstdint>

#include "engine/game/board.h"

namespace tolgar {

struct Worker;

void MakeMove(Worker& w, const Move& move);
void UnmakeMove(Worker& w, const Move& move);
// Act on board.currentMove; nullptr is the null move.
void MakeCurrentMove(Worker& w);
void UnmakeCurrentMove(Worker& w);
void MovePieceKeyed(Worker& w, int from, int to);
// The search position's index key after `move`, as far as the pieces that
// move, the captured piece and the lost en-passant square tell it; castling
// rights, the rook of a castling, a new en-passant square and the victim of
// an en-passant capture are left out. Good enough to fetch a table line early.
uint32_t IndexKeyAfter(Worker& w, const Move& move);

struct RulesEntry {
  void (*generate)(Worker&);
  void (*unmake)(Worker&, const Move&);
  void (*make)(Worker&, const Move&);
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
uint32_t CountRepetitions(Worker& w);
void ResetRepetitions(Position& position);

}  // namespace tolgar
