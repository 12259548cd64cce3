#include "engine/report/line_text.h"

#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/search/root.h"

namespace tolgar {

std::string LineText(int32_t entry) {
  const PvLine& line = rootDriver.lines[static_cast<size_t>(entry)];
  Position saved;
  CopyPosition(board.search, saved);
  CopyPosition(board.root[0], board.search);
  std::string text;
  for (int32_t k = 0; k < line.moveCount && k < kPvMoves; ++k) {
    // The current list start lies past the lists a running search uses.
    GenerateMoves();
    const uint16_t index = line.moves[k];
    if (index >= generator.moveCount) break;
    Move* move = board.listStart + index;
    const std::string moveText = MoveText(*move);
    board.currentMove = move;
    if (!MakeIfLegal()) break;
    text += moveText;
    text += ' ';
    SwitchSide();
  }
  CopyPosition(saved, board.search);
  return text;
}

}  // namespace tolgar
