#include "engine/report/line_text.h"

#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/rules/move_id.h"
#include "engine/search/root.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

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

std::string LineText(Worker& w, int32_t entry) {
  const PvLine& line = w.root.lines[static_cast<size_t>(entry)];
  Position saved;
  CopyPosition(w.pos.search, saved);
  LoadSearchPosition(w.pos, w.pos.root[0]);
  std::string text;
  // The search stops a line at its first repetition, but the table walk
  // follows stored moves round a cycle for as long as the line lasts. A
  // client takes a third occurrence as the end of the game and warns of a
  // line that plays on past it.
  KeyPair reached[kPvMoves];
  for (int32_t k = 0; k < line.moveCount && k < kPvMoves; ++k) {
    // The current list start lies past the lists a running search uses.
    GenerateMoves(w.pos, w.gen, w.passes);
    const int32_t place = FindMoveId(w.pos.listStart, w.gen.moveCount, line.moves[k]);
    if (place < 0) break;
    Move* move = w.pos.listStart + place;
    const std::string moveText = MoveText(*move);
    w.pos.currentMove = move;
    if (!MakeIfLegal(w.pos, w.gen, w.passes)) break;
    text += moveText;
    text += ' ';
    SwitchSide(w.pos);
    if (TimesSeen(w, reached, k) >= 3) break;
    reached[k] = KeyPair{w.pos.search.st.indexKey, w.pos.search.st.checkKey};
  }
  LoadSearchPosition(w.pos, saved);
  return text;
}

}  // namespace tolgar
