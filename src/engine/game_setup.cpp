#include "engine/game_setup.h"

#include "engine/eval/weights.h"
#include "engine/game/board.h"
#include "engine/game/position_text.h"
#include "engine/rules/draw.h"
#include "engine/rules/legal.h"
#include "engine/search/time.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

constexpr int kPlyHorizon = 511;

// Everything but the board itself; draw signatures follow the key tables.
void FitEngineToBoard(Worker& w) {
  BuildDrawSignatures();
  w.pos.search = board.start;
  w.pos.root[0] = board.start;
  w.pos.root[1] = board.start;
  SwitchSide(w.pos);
  SwitchSide(w.pos);
  SetTimeValues(3 * board.halfmoveLimit / 4, kPlyHorizon);
  SetUpWeights();
}

}  // namespace

void SetUpGame(Worker& w) {
  SetUpBoard();
  FitEngineToBoard(w);
}

std::string ReadPositionText(Worker& w, std::string_view text, int32_t& pos) {
  // The parser rebuilds the board for every text it reads.
  std::string notes = ParsePositionText(text, pos);
  FitEngineToBoard(w);
  return notes;
}

}  // namespace tolgar
