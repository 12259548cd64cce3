// The generator's passes for standard chess on 8 x 8, from sets of squares.
// They give the general passes' results exactly: the same attack counts,
// side scores, flags, and the same moves in the same order. Counting and
// scoring work on whole sets with no branch per square; only the mover's
// moves are written one by one, piece by piece in the general walk's order.
// The assumptions: royal kings, promotion, no drops, free captures, and a
// board of chess pieces only (RunStandardPasses declines anything else).
#include <algorithm>
#include <cstring>

#include "engine/eval/weights.h"
#include "engine/rules/generator.h"
#include "engine/rules/generator_parts.h"
#include "engine/rules/pass_state.h"
#include "engine/rules/standard_survey.h"
#include "engine/rules/standard_writer.h"

namespace tolgar::generation {

namespace {

using standard::CountAttacks;
using standard::MoveWriter;
using standard::SideSurvey;

// The opponent's survey, then the mover's; with `withMoves` also the maps
// and the moves.
template <int S>
bool RunPair(SearchBoard& pos, Generator& gen, StandardPassState& state, PassResults& results, bool withMoves) {
  const Position& position = pos.search;
  SideSurvey<1 - S, false> opponent(position, state.sets, gen, nullptr);
  opponent.Survey(weights.style.pawnStructure);
  state.opponent = opponent.log;
  results.opponentScore = opponent.score;
  SideSurvey<S, true> mover(position, state.sets, gen, &state.opponent);
  mover.Survey(weights.style.pawnStructure);
  results.moverScore = mover.score;
  results.bestKey = static_cast<uint8_t>(std::max<int>(results.bestKey, mover.bestKey));
  // A list that would not fit its room is left to the general passes,
  // which stop at its end.
  if (mover.moves > RoomEnd(pos, pos.listStart) - pos.listStart) return false;
  results.write = pos.listStart + mover.moves;
  state.moves = mover.moves;
  results.listWritten = withMoves;
  if (!withMoves) return true;
  CountAttacks<1 - S>(state.sets).Store(gen.attacks[1 - S]);
  CountAttacks<S>(state.sets).Store(gen.attacks[S]);
  MoveWriter<S>(position, state.sets, state.opponent.once).WriteMoves(pos.listStart, gen.attacks[1 - S]);
  return true;
}

template <int S>
void WritePending(const Position& position, Generator& gen, StandardPassState& state, int threshold) {
  MoveWriter<S> mover(position, state.sets, state.opponent.once);
  if (threshold <= 0) {
    CountAttacks<1 - S>(state.sets).Store(gen.attacks[1 - S]);
    mover.WriteMoves(state.list, gen.attacks[1 - S]);
    return;
  }
  std::memset(static_cast<void*>(state.list), 0, sizeof(Move) * static_cast<size_t>(state.moves));
  gen.triedSpanCount = mover.WriteTriedMoves(state.list, state.opponentMap, threshold, gen.triedSpans);
}

}  // namespace

bool RunStandardPasses(SearchBoard& pos, Generator& gen, StandardPassState& state, PassResults& results,
                       bool withMoves) {
  if (!state.sets.Read(pos.search.board)) return false;
  state.side = pos.search.st.side;
  state.list = pos.listStart;
  return state.side == 0 ? RunPair<0>(pos, gen, state, results, withMoves)
                         : RunPair<1>(pos, gen, state, results, withMoves);
}

void WritePendingMoves(const Position& position, Generator& gen, StandardPassState& state, int threshold) {
  if (state.side == 0)
    WritePending<0>(position, gen, state, threshold);
  else
    WritePending<1>(position, gen, state, threshold);
}

}  // namespace tolgar::generation
