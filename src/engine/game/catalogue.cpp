/*
 * Holds the table of games and fills the catalogue's side names and letters from it at start-up,
 * the letters being what the position parser compares with the side field.
 */
#include "engine/game/catalogue.h"

#include "lib/strings.h"

namespace tolgar {

Catalogue catalogue;

const GameEntry Catalogue::kGames[kCatalogueGames] = {
    {"", 0, {"White", "Black"}},
    {"Draughts", 2, {"Black", "White"}},
    {"Chess", 6, {"White", "Black"}},
    {"Shogi", 14, {"Red", "Blue"}},
    {"Gomoku", 1, {"Blue", "Red"}},
    {"Jungle", 8, {"Black", "White"}},
    {"Explosion", 4, {"White", "Black"}},
};

static constexpr char kNoLetter[] = "-";

void BuildSideNames() {
  for (int g = 0; g < kCatalogueGames; ++g) {
    for (int side = 0; side < 2; ++side) {
      const std::string name = Catalogue::kGames[g].sideNames[side];
      catalogue.sideNames[g][side] = name;
      // The lower-cased initial: "White" gives "w" and "Black" gives "b".
      catalogue.sideLetters[g][side] = name.empty() ? std::string(kNoLetter) : std::string(1, LowerLetter(name[0]));
    }
  }
}

}  // namespace tolgar
