#include "engine/startup.h"

#include "engine/game/board.h"
#include "engine/game/catalogue.h"
#include "engine/options/options.h"
#include "lib/math.h"
#include "platform/platform.h"
#include "engine/worker.h"

namespace tolgar {

TGame game;

void StartEngine() {
  Worker& w = MainWorker();
  w.pos.listStart = w.pos.stack;
  randomGenerator.seed = platform::ClockSeed();
  InitOptionValues();
  BuildSideNames();
  CopyOptionNames();
  game.opt = TGameOpt{};
  SetUpGame(w);
  LoadStartPosition(game.position);
}

}  // namespace tolgar
