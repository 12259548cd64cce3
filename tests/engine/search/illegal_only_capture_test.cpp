// A node below the horizon tries only the moves reaching its threshold. It
// must not be scored as mated while it has a legal move it never tried: not
// when the only capture it tried is illegal (the capturing piece is pinned),
// nor when every capture it tried is answered by a mate. Each position below
// gave a mate at depth 1 for the move named; stockfish finds that many legal
// replies (`go perft 1`) and no mate for either side, before or after the
// move, at depth 11 or more.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "search_fixture.h"

namespace tolgar::search_test {
namespace {

const char kSicilianMoves[] =
    "e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g7g6 c2c4 g8f6 b1c3 c6d4 d1d4 d7d6 c4c5 d6c5 f1b5 c8d7";

struct PinnedCaptureCase {
  const char* name;
  const char* position;
  const char* moves;
};

const PinnedCaptureCase kPinnedCaptures[] = {
    // g2g4: Bd7, pinned by Bb5, alone could take the pawn; 30 legal replies.
    {"BishopPinnedOnDiagonal",
     "startpos",
     "e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g7g6 c2c4 g8f6 b1c3 c6d4 d1d4 d7d6 "
     "c4c5 d6c5 f1b5 c8d7 d4d5 f6d5"},
    // h2h4: Be7, pinned by Re1, alone could take the pawn; 12 legal replies.
    {"BishopPinnedOnFile", "r3k3/4b3/8/8/8/8/5PPP/3QR1K1 w - - 0 1", ""},
    // d1d5: Ne7, pinned by Re1, alone could take the queen; 11 legal replies.
    {"KnightPinnedOnFile", "r3k3/4n3/8/8/8/8/5PPP/3QR1K1 w - - 0 1", ""},
    // h2h4 again, with pawns about and room for the king; 13 legal replies.
    {"BishopPinnedAmongPawns", "r3k3/pp2bpp1/7p/8/8/8/5PPP/3QR1K1 w - - 0 1", ""},
    // c5e6: f7, pinned by Bh5, alone could take the knight; 2 legal replies.
    {"PawnPinnedOnDiagonal", "4k3/5p2/8/2N4B/8/8/8/4K3 w - - 0 1", ""},
    // The rest come from games against glaurung, each a mate in two at depth 1.
    // h1e1: the reply Re5-d5 alone reaches the threshold, and Rxe8 mates after
    // it; 21 legal moves, stockfish -5.3.
    {"RookTradeAnsweredByBackRankMate", "4r1k1/ppp2ppp/3p4/3Pr2P/3n4/5P2/PP1K4/R2B3R w - - 4 21", ""},
    // d3f5: both captures tried in reply lose to Qxc8; c8d8 is never tried.
    // 33 legal moves, stockfish -0.1.
    {"QueenCapturesAnsweredByBackRankMate", "2r3k1/pp3ppp/1q6/3p4/3P4/P2Q4/1P3PPP/5RK1 w - - 0 22", ""},
    // a8e8: Nxh8 alone is tried, and Rxe1 mates after it; 12 legal moves,
    // stockfish -7.6.
    {"KnightCaptureAnsweredByBackRankMate", "r4k1r/2R2Npp/p7/8/P7/8/5PPP/4R1K1 b - - 0 28", ""},
};

std::string CaseName(const ::testing::TestParamInfo<PinnedCaptureCase>& info) { return info.param.name; }

class PinnedCapture : public SearchTest, public ::testing::WithParamInterface<PinnedCaptureCase> {
 protected:
  static std::vector<std::string> MateLines() {
    std::vector<std::string> mates;
    for (const std::string& line : Lines())
      if (line.find(" score mate ") != std::string::npos) mates.push_back(line);
    return mates;
  }
};

// At depth 1 the reply nodes try only captures; deeper, such nodes lie below
// the horizon. Without a table and with one.
TEST_P(PinnedCapture, NoDepthScoresAMate) {
  const PinnedCaptureCase& c = GetParam();
  for (int hash : {0, 16}) {
    SetOption(kHash, hash);
    SetOption(kClearHash, 0);
    SetPosition(c.position, c.moves);
    for (int depth = 1; depth <= 5; ++depth) {
      SCOPED_TRACE(::testing::Message() << "hash " << hash << " depth " << depth);
      Captured().clear();
      GoDepth(depth);
      EXPECT_EQ(MateLines(), std::vector<std::string>{});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, PinnedCapture, ::testing::ValuesIn(kPinnedCaptures), CaseName);

// A game as a client plays it, with the table kept from move to move: the
// earlier searches once left false mates in the table, and the position
// after the eighteenth ply then showed a mate for a move that loses the queen.
TEST_F(SearchTest, TableCarriesNoMateIntoTheGamesNextSearch) {
  SetOption(kHash, 16);
  SetOption(kClearHash, 0);
  const std::string moves = kSicilianMoves;
  const std::string ply14 = moves.substr(0, moves.find(" c4c5"));
  const std::string ply16 = moves.substr(0, moves.find(" f1b5"));
  for (const std::string& earlier : {ply14, ply16}) {
    SetPosition("startpos", earlier);
    GoDepth(5);
  }
  SetPosition("startpos", moves);
  Captured().clear();
  GoDepth(5);
  for (const std::string& line : Lines()) EXPECT_EQ(line.find(" score mate "), std::string::npos) << line;
  EXPECT_FALSE(LinesStartingWith("info depth 5 ").empty());
}

}  // namespace
}  // namespace tolgar::search_test
