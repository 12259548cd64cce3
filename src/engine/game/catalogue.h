// The games the engine knows by number, with their side names and letters.
// Only the Chess entry is consulted; the others are carried as data.
#pragma once

#include <cstdint>
#include <string>

namespace tolgar {

constexpr int kCatalogueGames = 7;
constexpr int kChessGameNumber = 2;

struct GameEntry {
  const char* name;
  int32_t kindCount;  // the largest piece kind the game uses
  const char* sideNames[2];
};

struct Catalogue {
  static const GameEntry kGames[kCatalogueGames];
  std::string sideNames[kCatalogueGames][2];
  std::string sideLetters[kCatalogueGames][2];
};

extern Catalogue catalogue;

// Fills the side names and letters of every game; part of engine start-up.
void BuildSideNames();

inline const std::string& SideLetter(int side) { return catalogue.sideLetters[kChessGameNumber][side]; }

}  // namespace tolgar
