// Making and unmaking moves on the search position, the rules table and the
// repetition table of the game.
#pragma once

#include <cstdint>

#include "engine/game/board.h"

namespace tolgar {

void MakeMove(const Move& move);
void UnmakeMove(const Move& move);
// Act on board.currentMove; nullptr is the null move.
void MakeCurrentMove();
void UnmakeCurrentMove();
void MovePieceKeyed(int from, int to);

struct RulesEntry {
  void (*generate)();
  void (*unmake)(const Move&);
  void (*make)(const Move&);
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
uint32_t CountRepetitions();
void ResetRepetitions(Position& position);

}  // namespace tolgar
