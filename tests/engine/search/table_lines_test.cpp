// Searches with a transposition table that is kept from one position to the
// next, as in a game: every line the engine writes stays legal, whatever the
// table holds from earlier searches.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

using TableLinesTest = SearchTest;

constexpr int kWalkPlies = 40;
constexpr int kSearchDepth = 3;

// The legal root moves of the game position, as the engine lists them.
std::vector<std::string> LegalMoves() {
  CopyPosition(game.position, board.search);
  board.listStart = board.rootMoves;
  GenerateMoves();
  FilterLegalMoves();
  std::vector<std::string> moves;
  for (int32_t j = 0; j < legal.rootMoveCount; ++j) moves.push_back(MoveText(board.rootMoves[j]));
  board.listStart = board.stack;
  return moves;
}

TEST_F(TableLinesTest, EveryLineOfAHashedSearchIsLegalOverManyPositions) {
  const char* const kStarts[] = {
      "startpos",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      kMateInTwo,
      kMateInOne,
      "4k3/pp3ppp/8/8/8/8/PP3PPP/4K3 w - - 0 1",
      "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1",
  };
  SetOption(kShowRefutations, -1);
  SetOption(kMultiPV, 2);
  SetOption(kHash, 1);
  uint32_t seed = 12345;
  int searched = 0;
  for (const char* start : kStarts) {
    std::string moves;
    for (int ply = 0; ply < kWalkPlies; ++ply) {
      SetPosition(start, moves);
      const std::vector<std::string> legalMoves = LegalMoves();
      if (legalMoves.empty()) break;
      SCOPED_TRACE(std::string(start) + " moves" + moves);
      Captured().clear();
      GoDepth(kSearchDepth);
      ++searched;
      for (const std::string& line : LinesStartingWith("info depth "))
        ASSERT_TRUE(PvIsLegal(line)) << line;
      for (const std::string& line : LinesStartingWith("info refutation "))
        ASSERT_TRUE(MovesAreLegal(line.substr(16))) << line;
      // A fixed pseudo-random walk, so a failure names the same position.
      seed = seed * 1103515245u + 12345u;
      moves += " " + legalMoves[(seed >> 16) % legalMoves.size()];
    }
  }
  EXPECT_GT(searched, 150);
}

}  // namespace
}  // namespace tolgar::search_test
