// Tests that change the board size, the rule flags or the options put the
// standard game back, so every test starts from what the program starts with.
#pragma once

#include <gtest/gtest.h>

#include "engine/apply_options.h"
#include "engine/game/board.h"
#include "engine/game_setup.h"
#include "engine/options/options.h"
#include "engine/worker.h"

namespace tolgar {


inline void SetUpStandardGame(int width = 8, int height = 8) {
  Worker& w = MainWorker();
  InitOptionValues();
  HandOptionValuesOn();
  game.opt = TGameOpt{};
  game.opt.width = width;
  game.opt.height = height;
  SetUpGame(w);
}

class StandardGameTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpStandardGame(); }
  void TearDown() override { SetUpStandardGame(); }
};

}  // namespace tolgar
