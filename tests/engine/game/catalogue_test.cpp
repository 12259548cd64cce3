/*
 * Checks the side names and letters of the catalogued games, which BuildSideNames must fill in
 * before they are read.
 */
#include "engine/game/catalogue.h"

#include <gtest/gtest.h>

namespace tolgar {
namespace {

TEST(CatalogueTest, SideLettersComeFromTheSideNames) {
  BuildSideNames();
  // A letter is the lower-case initial of the side's name, so it depends on the game: b is side 1
  // in game 0 but side 0 in game 1.
  struct Case {
    int game;
    const char* name0;
    const char* letter0;
    const char* letter1;
  } cases[] = {
      {0, "White", "w", "b"},
      {1, "Black", "b", "w"},
      {2, "White", "w", "b"},
      {3, "Red", "r", "b"},
      {4, "Blue", "b", "r"},
      {5, "Black", "b", "w"},
      {6, "White", "w", "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(catalogue.sideNames[c.game][0], c.name0) << c.game;
    EXPECT_EQ(catalogue.sideLetters[c.game][0], c.letter0) << c.game;
    EXPECT_EQ(catalogue.sideLetters[c.game][1], c.letter1) << c.game;
  }
  EXPECT_EQ(SideLetter(0), "w");
  EXPECT_EQ(SideLetter(1), "b");
  EXPECT_EQ(Catalogue::kGames[kChessGameNumber].kindCount, 6);
}

}  // namespace
}  // namespace tolgar
