#include "fuzz_support.h"

#include "book/book.h"
#include "engine/game/board.h"
#include "engine/options/options.h"
#include "engine/report/console.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/search/tt.h"
#include "engine/startup.h"

namespace tolgar::fuzz {

namespace {

void Discard(const char*, size_t) {}

Position savedPosition;

}  // namespace

void ResetEngine() {
  static bool started = false;
  console.sink = Discard;
  console.debug.store(true);
  if (!started) {
    StartEngine();
    started = true;
    return;
  }
  ResizeTable(0);
  FreeBook();
  InitOptionValues();
  game.opt = TGameOpt{};
  SetUpGame();
  CopyPosition(board.start, game.position);
  ResetRepetitions(board.search);
}

void CheckLegalMoves() {
  CopyPosition(game.position, board.search);
  board.listStart = board.rootMoves;
  GenerateMoves();
  FilterLegalMoves();
  CopyPosition(board.search, savedPosition);
  for (int32_t i = 0; i < legal.rootMoveCount; ++i) {
    board.currentMove = &board.rootMoves[i];
    MakeCurrentMove();
    SwitchSide();
    Position fresh = board.search;
    ComputeKeys(fresh);
    Require(fresh.st.indexKey == board.search.st.indexKey, "index key after a legal move");
    Require(fresh.st.checkKey == board.search.st.checkKey, "check key after a legal move");
    CopyPosition(savedPosition, board.search);
  }
  board.listStart = board.stack;
}

}  // namespace tolgar::fuzz
