// Mates shown along a mating line, with the table carried from move to move
// as a GUI that sends no "ucinewgame" between moves carries it: the distance
// a line shows is the true one, for the side that mates and the side mated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

struct MateLineCase {
  const char* name;
  const char* fen;
  const char* line;       // the mating line, best defence included
  const char* distances;  // the true mate before each move, the mover's view
};

struct ShownMate {
  int depth;
  int moves;
  bool bound;
  std::string text;
};

std::vector<ShownMate> ShownMates(const std::vector<std::string>& lines) {
  std::vector<ShownMate> shown;
  for (const std::string& l : lines) {
    const size_t at = l.find(" score mate ");
    if (at == std::string::npos) continue;
    const int moves = std::atoi(l.c_str() + at + 12);
    const bool bound = l.find("bound", at) != std::string::npos && l.find("bound", at) < l.find(" pv ");
    shown.push_back(ShownMate{std::atoi(l.c_str() + l.find("depth ") + 6), moves, bound, l});
  }
  return shown;
}

class MateLine : public ::testing::TestWithParam<MateLineCase> {
 protected:
  void SetUp() override {
    engine.ReadLine();  // banner
    engine.Send("setoption name OwnBook value false");
    engine.Send("setoption name Hash value 16");
    engine.Send("ucinewgame");
  }

  void CheckLine(const MateLineCase& c);

  EngineProcess engine;
  // Plies searched beyond the mate's own length.
  int extraDepth = 0;
  // A selective search may show the mated side a longer defence before it
  // finds the quicker mate; a nearer mate than there is is never shown.
  bool longerDefenceShown = false;
};

// The modern search's table holds its distances from each node, and its
// pruning must never show a mate that is not there. Its reductions see a
// mate only some plies beyond the mate's own length, and may show the
// mated side a longer defence before the quickest mate.
class ModernMateLine : public MateLine {
 protected:
  void SetUp() override {
    MateLine::SetUp();
    engine.Send("setoption name Search Style value Modern");
    extraDepth = 10;
    longerDefenceShown = true;
  }
};

// Each position along the line is searched just deep enough to see its mate
// (2N - 1 plies for the mating side, 2N for the mated side). A line may show
// a farther mate at a low depth, where only it is within reach, but never a
// nearer mate than there is for the winner, nor a longer defence than there
// is for the loser; the last line shown names the true distance. Bound lines
// within an iteration speak only for their window and are left out.
TEST_P(MateLine, EveryShownMateIsTheTrueDistance) { CheckLine(GetParam()); }

TEST_P(ModernMateLine, EveryShownMateIsTheTrueDistance) { CheckLine(GetParam()); }

void MateLine::CheckLine(const MateLineCase& c) {
  const std::vector<std::string> moves = Words(c.line);
  const std::vector<std::string> distances = Words(c.distances);
  ASSERT_EQ(moves.size(), distances.size());
  std::string played;
  for (size_t k = 0; k < moves.size(); ++k) {
    const int truth = std::atoi(distances[k].c_str());
    SCOPED_TRACE("after" + (played.empty() ? std::string(" no move") : played) + ": mate " + distances[k]);
    engine.Send(std::string("position fen ") + c.fen + (played.empty() ? "" : " moves" + played));
    const int depth = (truth > 0 ? 2 * truth - 1 : -2 * truth) + extraDepth;
    engine.Send("go depth " + std::to_string(depth));
    const std::vector<ShownMate> shown = ShownMates(engine.ReadUntil("bestmove", 120000));
    ASSERT_FALSE(shown.empty()) << "no mate shown";
    for (const ShownMate& s : shown) {
      if (s.bound) continue;
      if (truth > 0) {
        EXPECT_GE(s.moves, truth) << s.text;
      } else {
        EXPECT_TRUE(s.moves < 0 && (longerDefenceShown || s.moves >= truth)) << s.text;
      }
    }
    EXPECT_EQ(shown.back().moves, truth) << shown.back().text;
    played += " " + moves[k];
  }
}

const MateLineCase kMateLines[] =
    {MateLineCase{"SmotheredInTwo",
                  "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
                  "g3g6 f7g6 e5g6",
                  "2 -1 1"},
     MateLineCase{"TwoRooksInOne", "8/4R3/8/8/2K5/8/2k5/6R1 w - - 0 1", "e7e2", "1"},
     MateLineCase{"QueenKnightInOne", "8/5K2/6Q1/8/1N6/8/8/2k5 w - - 0 1", "g6c2", "1"},
     MateLineCase{"TwoRooksInTwo", "6R1/8/8/8/5K2/7R/8/1k6 w - - 0 1", "g8g2 b1c1 h3h1", "2 -1 1"},
     MateLineCase{"QueenKnightInTwo", "8/8/1QKN4/8/8/8/8/k7 w - - 0 1", "d6c4 a1a2 b6b2", "2 -1 1"},
     MateLineCase{"QueenInThree", "8/8/8/8/Q7/7K/5k2/8 w - - 0 1", "a4e4 f2f1 h3g3 f1g1 e4b1", "3 -2 2 -1 1"},
     MateLineCase{"QueenAgainstPawnInThree",
                  "8/8/4K1k1/8/4p3/8/2Q5/8 w - - 0 1",
                  "c2g2 g6h7 e6f6 e4e3 g2g7",
                  "3 -2 2 -1 1"},
     MateLineCase{"RookKnightInFour",
                  "8/8/8/4KR2/7k/8/8/5N2 w - - 0 1",
                  "e5f4 h4h3 f4f3 h3h4 f1e3 h4h3 f5h5",
                  "4 -3 3 -2 2 -1 1"},
     MateLineCase{"TwoRooksInFour",
                  "8/8/6k1/1K1R4/8/R7/8/8 w - - 0 1",
                  "a3a6 g6f7 d5d7 f7e8 d7h7 e8d8 a6a8",
                  "4 -3 3 -2 2 -1 1"},
     MateLineCase{"RookBishopInFive",
                  "8/5B2/8/4K3/8/2R5/8/k7 w - - 0 1",
                  "c3b3 a1a2 e5d4 a2a1 f7g6 a1a2 d4c3 a2a1 b3a3",
                  "5 -4 4 -3 3 -2 2 -1 1"},
     MateLineCase{"QueenAgainstPawnInFive",
                  "8/8/8/8/2p5/8/k3K3/7Q w - - 0 1",
                  "h1b7 a2a3 e2d2 a3a4 d2c3 a4a5 c3c4 a5a4 b7b4",
                  "5 -4 4 -3 3 -2 2 -1 1"},
     MateLineCase{"RookKnightBishopInSix",
                  "8/8/8/2Kp4/6N1/6R1/8/k4B2 w - - 0 1",
                  "c5d5 a1b2 g3g2 b2c3 f1c4 c3b4 d5d4 b4a4 d4c5 a4a5 g2a2",
                  "6 -5 5 -4 4 -3 3 -2 2 -1 1"}};

std::string CaseName(const ::testing::TestParamInfo<MateLineCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Mates, MateLine, ::testing::ValuesIn(kMateLines), CaseName);
INSTANTIATE_TEST_SUITE_P(Mates, ModernMateLine, ::testing::ValuesIn(kMateLines), CaseName);

}  // namespace
}  // namespace tolgar::testing
