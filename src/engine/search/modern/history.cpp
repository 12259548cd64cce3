/*
 * Turns a quiet cut-off into updates of the State tables that the move picker and late-move
 * reductions read.
 */
#include "engine/search/modern/history.h"

#include <algorithm>

#include "engine/rules/move_id.h"

namespace tolgar::modern {

namespace {

// History bonus of a cut-off at depth d: d * d * 16, at most this.
constexpr int32_t kHistoryBonusMax = 1600;

void BumpQuiet(State& st, int side, ContinuationTable* const (&tables)[2], const Move& m, int32_t bonus) {
  BumpHistory(HistoryOf(st, side, m), bonus);
  for (ContinuationTable* t : tables)
    if (t != nullptr) BumpHistory((*t)[m.piece + kKing][SquareIndex(m.to)], bonus);
}

}  // namespace

void RewardQuiet(State& st, int32_t ply, int side, const Move& best, int32_t depth, Move* const* tried,
                 int32_t triedCount) {
  if (!Has(kStepOrdering)) return;
  Ply& node = st.ply[ply];
  const MoveId id = MoveIdOf(best);
  // Without this test a repeated killer would fill both slots and push out the second one.
  if (node.killers[0] != id) {
    node.killers[1] = node.killers[0];
    node.killers[0] = id;
  }
  if (MoveId* counter = CounterAfter(st, ply - 1)) *counter = id;
  ContinuationTable* const tables[2] = {ContinuationAfter(st, ply - 1), ContinuationAfter(st, ply - 2)};
  // Depth 5 earns 400; from depth 10 on the cap of 1600 holds.
  const int32_t bonus = std::min(kHistoryBonusMax, 16 * depth * depth);
  BumpQuiet(st, side, tables, best, bonus);
  // The list does not hold best: the move loop breaks on the cut-off before adding it.
  for (int32_t k = 0; k < triedCount; ++k) BumpQuiet(st, side, tables, *tried[k], -bonus);
}

}  // namespace tolgar::modern
