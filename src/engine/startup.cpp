/*
 * Runs the set-up steps in one fixed order on the main worker: its list start and the random seed
 * first, then the option values, and last the game and its start position.
 */
#include "engine/startup.h"

#include "engine/apply_options.h"
#include "engine/game/board.h"
#include "engine/game/catalogue.h"
#include "engine/game_setup.h"
#include "engine/options/options.h"
#include "engine/report/report.h"
#include "engine/worker.h"
#include "lib/math.h"
#include "platform/platform.h"

namespace tolgar {

void StartEngine() {
  Worker& w = MainWorker();
  w.pos.listStart = w.pos.stack;
  randomGenerator.seed = platform::ClockSeed();
  InitOptionValues();
  HandOptionValuesOn();
  InstallReportHandlers();
  BuildSideNames();
  CopyOptionNames();
  game.opt = TGameOpt{};
  SetUpGame(w);
  LoadStartPosition(game.position);
}

}  // namespace tolgar
