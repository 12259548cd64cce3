// Searches with a transposition table: they must agree with the same search
// without one, and every line they write stays legal, whatever the table
// holds from earlier searches.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/worker.h"
#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

using TableSearchTest = SearchTest;

constexpr int kWalkPlies = 40;
constexpr int kSearchDepth = 3;

// The legal root moves of the game position, as the engine lists them.
std::vector<std::string> LegalMoves() {
  Worker& w = MainWorker();
  LoadSearchPosition(w.pos, game.position);
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  std::vector<std::string> moves;
  for (int32_t j = 0; j < w.legal.rootMoveCount; ++j) moves.push_back(MoveText(w.pos.rootMoves[j]));
  w.pos.listStart = w.pos.stack;
  return moves;
}

TEST_F(TableSearchTest, EveryLineOfAHashedSearchIsLegalOverManyPositions) {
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
      for (const std::string& line : LinesStartingWith("info depth ")) ASSERT_TRUE(PvIsLegal(line)) << line;
      for (const std::string& line : LinesStartingWith("info refutation "))
        ASSERT_TRUE(MovesAreLegal(line.substr(16))) << line;
      // A fixed pseudo-random walk, so a failure names the same position.
      seed = seed * 1103515245u + 12345u;
      moves += " " + legalMoves[(seed >> 16) % legalMoves.size()];
    }
  }
  EXPECT_GT(searched, 150);
}

struct AgreementCase {
  const char* name;
  const char* position;
  int depth;
};

// The score of the best move's last line, and whether any line scored a mate.
struct Verdict {
  std::string best;
  int score = 0;
  bool mate = false;
};

class TableAgreementTest : public SearchTest, public testing::WithParamInterface<AgreementCase> {
 protected:
  static Verdict SearchWithHash(const AgreementCase& c, int hash) {
    SetOption(kHash, hash);
    ClearTable();
    SetPosition(c.position);
    Captured().clear();
    GoDepth(c.depth);
    Verdict v;
    v.best = BestMove();
    for (const std::string& line : LinesStartingWith("info depth ")) {
      v.mate |= line.find(" score mate ") != std::string::npos;
      const size_t pv = line.find(" pv " + v.best + " ");
      const size_t cp = line.find(" score cp ");
      if (pv != std::string::npos && cp != std::string::npos) v.score = std::stoi(line.substr(cp + 10));
    }
    return v;
  }
};

// Positions where a table that took every stored score for exact chose
// another move and scored it up to hundreds of centipawns off. A sound table
// may see transpositions the plain search misses, but at these depths it
// must pick the same move, score it alike and announce a mate only where
// the plain search does.
TEST_P(TableAgreementTest, HashedSearchAgreesWithThePlainSearch) {
  const AgreementCase& c = GetParam();
  constexpr int kTolerance = 30;
  const Verdict plain = SearchWithHash(c, 0);
  const Verdict hashed = SearchWithHash(c, 16);
  EXPECT_EQ(hashed.best, plain.best);
  EXPECT_NEAR(hashed.score, plain.score, kTolerance);
  EXPECT_EQ(hashed.mate, plain.mate);
}

std::string AgreementName(const testing::TestParamInfo<AgreementCase>& info) { return info.param.name; }

void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Positions, TableAgreementTest,
                         testing::Values(
                             // Plain depth 4: e4f6 +307; the old table: e4g5 +26.
                             AgreementCase{"KnightEnding", "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/8 b - - 0 1", 4},
                             // Plain: d3e2 +58; the old table: e3f1 -25.
                             AgreementCase{"BlockedPawns", "3b4/5kp1/1p1p1p1p/pP1PpP1P/P1P1P3/3KN3/8/8 w - - 0 1", 4},
                             // Plain: g5f5 -14; the old table: g5g1 -403.
                             AgreementCase{"RookEnding", "2K5/p7/7P/5pR1/8/5k2/r7/8 w - - 0 1", 4},
                             // Plain depth 3: e2e3 +21; the old table: g1f3 +13.
                             AgreementCase{"StartPosition", "startpos", 3}),
                         AgreementName);

}  // namespace
}  // namespace tolgar::search_test
