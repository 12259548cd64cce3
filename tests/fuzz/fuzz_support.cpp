/*
 * Brings the engine to a known state before each fuzz input and checks that the position keys
 * updated by a move match keys computed afresh. Both functions work on the one main worker and the
 * global game, so a target resets first, sets up its position and only then checks the moves.
 */
#include "fuzz_support.h"

#include "book/book.h"
#include "engine/apply_options.h"
#include "engine/console.h"
#include "engine/game/board.h"
#include "engine/game_setup.h"
#include "engine/options/options.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/search/tt.h"
#include "engine/startup.h"
#include "engine/worker.h"

namespace tolgar::fuzz {

namespace {

void Discard(const char*, size_t) {}

// Static storage for the position CheckLegalMoves returns to after each move.
Position savedPosition;

}  // namespace

void ResetEngine() {
  Worker& w = MainWorker();
  static bool started = false;
  console.sink = Discard;
  console.debug.store(true);
  if (!started) {
    StartEngine();
    started = true;
    // The first call relies on StartEngine alone; the steps below run from the second call on.
    return;
  }
  ResizeTable(0);
  FreeBook();
  InitOptionValues();
  HandOptionValuesOn();
  game.opt = TGameOpt{};
  SetUpGame(w);
  LoadStartPosition(game.position);
  ResetRepetitions(w.pos.search);
}

void CheckLegalMoves() {
  Worker& w = MainWorker();
  LoadSearchPosition(w.pos, game.position);
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  CopyPosition(w.pos.search, savedPosition);
  for (int32_t i = 0; i < w.legal.rootMoveCount; ++i) {
    w.pos.currentMove = &w.pos.rootMoves[i];
    MakeCurrentMove(w.pos);
    SwitchSide(w.pos);
    // Keys are recomputed on a copy, leaving the incrementally kept ones untouched for the
    // comparison.
    Position fresh = w.pos.search;
    ComputeKeys(fresh);
    Require(fresh.st.indexKey == w.pos.search.st.indexKey, "index key after a legal move");
    Require(fresh.st.checkKey == w.pos.search.st.checkKey, "check key after a legal move");
    LoadSearchPosition(w.pos, savedPosition);
  }
  w.pos.listStart = w.pos.stack;
}

}  // namespace tolgar::fuzz
