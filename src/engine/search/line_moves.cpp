#include "engine/search/line_moves.h"

#include "engine/game/board.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/rules/move_id.h"
#include "engine/search/line_info.h"
#include "engine/search/root.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

static_assert(kPvMoves <= kLineInfoMoves, "a record holds every move of a recorded line");

// How often the search position has stood in the game and on the line so
// far, itself included: the game's count comes from the positions the last
// "position" command played, the line's from the keys replayed before it.
uint32_t TimesSeen(Worker& w, const KeyPair* earlier, int32_t count) {
  const PositionState& st = w.pos.search.st;
  uint32_t seen = CountRepetitions(w.pos.search) + 1;
  for (int32_t k = 0; k < count; ++k)
    if (earlier[k].index == st.indexKey && earlier[k].check == st.checkKey) ++seen;
  return seen;
}

}  // namespace

void ReplayLine(Worker& w, const PvLine& line, LineInfo& info) {
  Position saved;
  CopyPosition(w.pos.search, saved);
  LoadSearchPosition(w.pos, w.pos.root[0]);
  info.moveCount = 0;
  // The search stops a line at its first repetition, but the table walk
  // follows stored moves round a cycle for as long as the line lasts. A
  // client takes a third occurrence as the end of the game and warns of a
  // line that plays on past it.
  KeyPair reached[kPvMoves];
  for (int32_t k = 0; k < line.moveCount && k < kPvMoves; ++k) {
    // A move is played only where the game goes on: not after a third
    // occurrence, nor after the fifty-move draw, which ends the game as
    // surely and of which the table walk knows nothing either. The root,
    // where the line starts, is the game's own position.
    if (k > 0) {
      const PositionState& st = w.pos.search.st;
      if (TimesSeen(w, reached, k - 1) >= 3 || st.halfmoveClock >= board.halfmoveLimit) break;
      reached[k - 1] = KeyPair{st.indexKey, st.checkKey};
    }
    GenerateMoves(w.pos, w.gen, w.passes);
    const int32_t place = FindMoveId(w.pos.listStart, w.gen.moveCount, line.moves[k]);
    if (place < 0) break;
    Move* move = w.pos.listStart + place;
    // Taken first: the test of the king may generate the replies over the list.
    const Move played = *move;
    w.pos.currentMove = move;
    if (!MakeIfLegal(w.pos, w.gen, w.passes)) break;
    info.moves[info.moveCount++] = played;
    SwitchSide(w.pos);
  }
  LoadSearchPosition(w.pos, saved);
}

}  // namespace tolgar
