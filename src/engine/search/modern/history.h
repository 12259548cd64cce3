// What the modern search learns about quiet moves from its cut-offs: the
// killers of a ply, the countermove of the move before, the history by side
// and squares, and the continuation histories by the piece and square of
// the moves one and two plies before. Read on every quiet move the picker
// scores and every late move reduced: nothing here allocates or throws.
#pragma once

#include <cstdint>

#include "engine/game/types.h"
#include "engine/rules/bitboards.h"
#include "engine/search/modern/state.h"
#include "engine/search/modern/steps.h"

namespace tolgar::modern {

// The modern search runs on the 8 x 8 board only: this names each of its
// cells by the square the rules give it, 0 to 63, walls 0.
struct SquareMap {
  uint8_t index[kHistoryCells] = {};
};

constexpr SquareMap BuildSquareMap() {
  using bitboards::kFiles;
  SquareMap map;
  for (int32_t square = 0; square < kFiles * kFiles; ++square)
    map.index[bitboards::Cell(square)] = static_cast<uint8_t>(square);
  return map;
}

inline constexpr SquareMap kSquareMap = BuildSquareMap();

inline int32_t SquareIndex(int32_t cell) { return kSquareMap.index[cell & (kHistoryCells - 1)]; }

// The countermove slot of the move made from `ply`; none before the root or
// after the null move.
inline MoveId* CounterAfter(State& st, int32_t ply) {
  if (ply < 0) return nullptr;
  const Move& m = st.ply[ply].move;
  if (m.piece == kEmpty) return nullptr;
  return &st.counter[m.piece + kKing][m.to & (kHistoryCells - 1)];
}

inline HistoryScore& HistoryOf(State& st, int side, const Move& m) {
  return st.history[side][m.from & (kHistoryCells - 1)][m.to & (kHistoryCells - 1)];
}

// The continuation table of the move made from `ply`; none before the root
// or after the null move, which moves no piece.
inline ContinuationTable* ContinuationAfter(State& st, int32_t ply) {
  if (!Has(kStepContinuation) || ply < 0) return nullptr;
  const Move& m = st.ply[ply].move;
  if (m.piece == kEmpty) return nullptr;
  return &st.continuation[m.piece + kKing][SquareIndex(m.to)];
}

// A quiet move's continuation score: the tables of the moves one and two
// plies before, either of which may be missing.
inline int32_t ContinuationScore(const ContinuationTable* const (&tables)[2], const Move& m) {
  if (!Has(kStepContinuation)) return 0;
  int32_t score = 0;
  for (const ContinuationTable* t : tables)
    if (t != nullptr) score += (*t)[m.piece + kKing][SquareIndex(m.to)];
  return score;
}

// The quiet move `m` of the node at `ply` as late-move reductions weigh it:
// its history, and with continuation histories their sum as well.
inline int32_t QuietStat(State& st, int32_t ply, int side, const Move& m) {
  const int32_t history = HistoryOf(st, side, m);
  if (!Has(kStepContinuation)) return history;
  const ContinuationTable* const tables[2] = {ContinuationAfter(st, ply - 1), ContinuationAfter(st, ply - 2)};
  return history + ContinuationScore(tables, m);
}

// A quiet move cut off at `ply`: it becomes a killer and the countermove of
// the move before, and gains history; the quiets tried before it lose as
// much.
void RewardQuiet(State& st, int32_t ply, int side, const Move& best, int32_t depth, Move* const* tried,
                 int32_t triedCount);

}  // namespace tolgar::modern
