#include "engine/report/line_text.h"

#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/search/root.h"
#include "engine/worker.h"

namespace tolgar {

std::string LineText(Worker& w, int32_t entry) {
  const PvLine& line = w.root.lines[static_cast<size_t>(entry)];
  Position saved;
  CopyPosition(w.pos.search, saved);
  LoadSearchPosition(w, w.pos.root[0]);
  std::string text;
  for (int32_t k = 0; k < line.moveCount && k < kPvMoves; ++k) {
    // The current list start lies past the lists a running search uses.
    GenerateMoves(w);
    const uint16_t index = line.moves[k];
    if (index >= w.gen.moveCount) break;
    Move* move = w.pos.listStart + index;
    const std::string moveText = MoveText(*move);
    w.pos.currentMove = move;
    if (!MakeIfLegal(w)) break;
    text += moveText;
    text += ' ';
    SwitchSide(w);
  }
  LoadSearchPosition(w, saved);
  return text;
}

}  // namespace tolgar
