#include "engine/startup.h"

#include "engine/game/board.h"
#include "engine/game/catalogue.h"
#include "engine/options/options.h"
#include "lib/math.h"
#include "platform/platform.h"

namespace tolgar {

TGame game;

void StartEngine() {
  board.listStart = board.stack;
  randomGenerator.seed = platform::ClockSeed();
  InitOptionValues();
  BuildSideNames();
  CopyOptionNames();
  game.opt = TGameOpt{};
  SetUpGame();
  CopyPosition(board.start, game.position);
}

}  // namespace tolgar
