// Castling by the Chess960 rule: the arrays where a king and its rook stand
// close together, or where a path looks free until the rook has moved, and
// the castling field that ties each right to a rook. The leaf counts are
// stockfish's (UCI_Chess960 on, go perft).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/game/castling_text.h"
#include "engine/rules/move_list.h"
#include "rules_fixture.h"

namespace tolgar::rules_test {
namespace {

struct TrickyCase {
  const char* name;
  const char* text;
  std::vector<std::string> castlings;  // the legal ones, as the king taking its rook
  std::vector<uint64_t> nodes;         // from depth 1 on
};

std::ostream& operator<<(std::ostream& out, const TrickyCase& c) { return out << c.name; }

const TrickyCase kTrickyCases[] = {
    {"KingAndRookOnAdjacentFiles", "1k6/8/8/8/8/8/8/5KR1 w G - 0 1", {"f1g1"}, {13, 60, 1065}},
    {"KingAlreadyOnItsSquare", "1k6/8/8/8/8/8/8/6KR w H - 0 1", {"g1h1"}, {12, 55, 980}},
    {"RookOnTheKingsSquare", "1k6/8/8/8/8/8/8/4K1R1 w G - 0 1", {"e1g1"}, {15, 70, 1245}},
    // b1 shields the king's squares from the queen until the rook leaves it.
    {"AttackedOnlyOnceTheRookHasMoved", "8/7k/8/8/8/8/8/qR2K3 w B - 0 1", {}, {8, 148, 1882}},
    {"TheSameWithoutTheQueen", "8/7k/8/8/8/8/8/1R2K3 w B - 0 1", {"e1b1"}, {16, 75, 1345}},
    // b8xb1 takes white's right away with its rook, and black's own.
    {"ARookThatCanBeCaptured", "1r2k3/8/8/8/8/8/8/1R2K2R b BHb - 0 1", {"e8b8"}, {16, 362, 5589}},
    {"BothRooksOnOneSideTheInnerNamed", "1k6/8/8/8/8/8/8/1KR4R w C - 0 1", {"b1c1"}, {27, 89, 2407}},
    {"BothRooksOnOneSideTheOuterNamed", "1k6/8/8/8/8/8/8/1KR4R w H - 0 1", {}, {26, 84, 2299}},
    {"InnerRookNamedByItsFile", "1k6/8/8/8/8/8/8/4K1RR w G - 0 1", {"e1g1"}, {21, 95, 2530}},
    {"OuterRookBehindAnInnerOne", "1k6/8/8/8/8/8/8/4K1RR w H - 0 1", {}, {20, 90, 2420}},
    {"StandardArray", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1a1", "e1h1"}, {26, 568, 13744}},
};

class TrickyCastlingTest : public RulesTest, public ::testing::WithParamInterface<TrickyCase> {};

TEST_P(TrickyCastlingTest, CastlingsAndLeafCounts) {
  const TrickyCase& c = GetParam();
  game.opt.chess960 = true;
  Load(c.text);
  std::vector<std::string> castlings;
  Worker& w = MainWorker();
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  for (int32_t i = 0; i < w.gen.moveCount; ++i) {
    if (IsCastlingMove(w.pos.rootMoves[i])) castlings.push_back(MoveText(w.pos.rootMoves[i]));
  }
  std::sort(castlings.begin(), castlings.end());
  EXPECT_EQ(castlings, c.castlings);
  for (size_t i = 0; i < c.nodes.size(); ++i) {
    EXPECT_EQ(PerftOf(c.text, static_cast<int>(i) + 1), c.nodes[i]) << "depth " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Chess960, TrickyCastlingTest, ::testing::ValuesIn(kTrickyCases),
                         [](const ::testing::TestParamInfo<TrickyCase>& info) { return std::string(info.param.name); });

class Chess960Test : public RulesTest {
 protected:
  // Plays the words on the loaded position; the texts of the castling made.
  static bool Play(const std::string& word) { return PlayMoveText(MainWorker(), word); }
};

// Castling and its undoing put back every cell, the keys follow the rights,
// and a captured rook takes its side's right with it.
TEST_F(Chess960Test, MakeUnmakeKeysAndTheCapturedRook) {
  Worker& w = MainWorker();
  game.opt.chess960 = true;
  for (const char* text : {"1k6/8/8/8/8/8/8/5KR1 w G - 0 1",
                           "1k6/8/8/8/8/8/8/6KR w H - 0 1",
                           "1k6/8/8/8/8/8/8/4K1R1 w G - 0 1",
                           "1k6/8/8/8/8/8/8/1KR4R w C - 0 1",
                           "8/7k/8/8/8/8/8/1R2K3 w B - 0 1"}) {
    Load(text);
    const Position before = w.pos.search;
    std::vector<Move> moves = Generate();
    auto castling = std::find_if(moves.begin(), moves.end(), IsCastlingMove);
    ASSERT_NE(castling, moves.end()) << text;
    const PositionState saved = w.pos.search.st;
    MakeMove(w.pos.search, *castling);
    const Position after = w.pos.search;
    Position recomputed = after;
    ComputeKeys(recomputed);
    EXPECT_EQ(after.st.indexKey, recomputed.st.indexKey) << text;
    EXPECT_EQ(after.board[castling->to], kKing) << text;
    EXPECT_EQ(after.board[castling->to - 1 + 2 * (castling->type == kCastleQueenSide)], kRook) << text;
    EXPECT_FALSE(after.st.castling[0] || after.st.castling[1]) << text;
    UnmakeMove(w.pos.search, *castling);
    w.pos.search.st = saved;
    EXPECT_TRUE(SamePosition(w.pos.search, before)) << text;
  }
  Load("1r2k3/8/8/8/8/8/8/1R2K2R b BHb - 0 1");
  ASSERT_TRUE(Play("b8b1"));
  EXPECT_TRUE(w.pos.search.st.castling[CastleIndex(0, false)]);
  EXPECT_FALSE(w.pos.search.st.castling[CastleIndex(0, true)]);
  EXPECT_FALSE(w.pos.search.st.castling[CastleIndex(1, true)]);
}

// The two notations: with UCI_Chess960 off the king's squares stay in
// standard chess and the king taking its rook is read too; with it on, only
// the king taking its rook names castling.
TEST_F(Chess960Test, CastlingWordsInEitherMode) {
  Worker& w = MainWorker();
  struct Case {
    bool chess960;
    const char* text;
    const char* word;
    bool played;  // the word names a legal move
    bool castles;
    const char* written;
  } cases[] = {
      {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", true, true, "e1g1"},
      {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", true, true, "e1g1"},
      {false, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", true, true, "e8c8"},
      {true, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", true, true, "e1h1"},
      {true, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", false, false, ""},
      {true, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", false, false, ""},
      // A king off the middle file writes the king taking its rook in either
      // mode: b1c1 is also a plain king step.
      {false, "8/7k/8/8/8/8/8/RK6 w A - 0 1", "b1a1", true, true, "b1a1"},
      {false, "8/7k/8/8/8/8/8/RK6 w A - 0 1", "b1c1", true, false, ""},
      {true, "8/7k/8/8/8/8/8/RK6 w A - 0 1", "b1a1", true, true, "b1a1"},
  };
  for (const Case& c : cases) {
    Load(c.text);
    game.opt.chess960 = c.chess960;
    std::vector<std::string> written;
    for (const Move& m : Generate()) {
      if (IsCastlingMove(m)) written.push_back(MoveText(m));
    }
    if (c.castles) {
      EXPECT_NE(std::find(written.begin(), written.end(), c.written), written.end()) << c.text;
    }
    const int side = w.pos.search.st.side;
    const PieceCode rook = side == 0 ? kRook : -kRook;
    const PositionState before = w.pos.search.st;
    ASSERT_EQ(Play(c.word), c.played) << c.text << " " << c.word;
    if (!c.played) continue;
    // Only castling takes a rook with a right off its home square with the
    // king's move.
    bool castled = false;
    for (int wing = 0; wing < 2; ++wing) {
      if (before.castling[CastleIndex(side, wing == 1)] && w.pos.search.board[board.rookHome[side][wing]] != rook)
        castled = true;
    }
    EXPECT_EQ(castled, c.castles) << c.text << " " << c.word;
  }
}

struct FieldCase {
  const char* name;
  const char* text;
  const char* diagnostics;
  const char* written;  // the field written back, which reads as the same rights
};

std::ostream& operator<<(std::ostream& out, const FieldCase& c) { return out << c.name; }

const FieldCase kFieldCases[] = {
    {"ShredderField", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", "", "HFhf"},
    {"XFenOfTheSameArray", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", "", "HFhf"},
    {"ShredderFieldOfTheStandardArray", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", "", "KQkq"},
    {"XFenTakesTheOutermostRook", "4k3/8/8/8/8/8/8/4K1RR w K - 0 1", "", "K"},
    {"FileNamesTheInnerRook", "4k3/8/8/8/8/8/8/4K1RR w G - 0 1", "", "G"},
    {"FileWithoutARook", "4k3/8/8/8/8/8/8/R3K2R w KC - 0 1", "Castling right C dropped: no white rook on c1\n", "K"},
    {"TwoRightsOnOneWing",
     "4k3/8/8/8/8/8/8/RR2K3 w AB - 0 1",
     "Castling right B dropped: white already has a queen-side right (A)\n",
     "Q"},
    {"TheKingsOwnFile",
     "4k3/8/8/8/8/8/8/R3K2R w E - 0 1",
     "Castling right E dropped: the king stands on that file\n",
     "-"},
    {"NoKingOnTheBackRank",
     "4k3/8/8/8/8/8/4K3/R6R w A - 0 1",
     "Castling right A dropped: no white king on its back rank\n",
     "-"},
    {"BlackLetters", "rk5r/8/8/8/8/8/8/4K3 w ha - 0 1", "", "ha"},
};

class CastlingFieldTest : public RulesTest, public ::testing::WithParamInterface<FieldCase> {
 protected:
  static std::string Parse(const std::string& text) {
    CopyPosition(board.start, game.parsed);
    int32_t pos = 1;
    return ParsePositionText(text, pos);
  }
};

TEST_P(CastlingFieldTest, RightsTiedToTheirRooks) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(Parse(c.text), c.diagnostics);
  const Position first = game.parsed;
  const std::string written = CastlingFieldText(first);
  EXPECT_EQ(written, c.written);
  Position recomputed = first;
  ComputeKeys(recomputed);
  EXPECT_EQ(first.st.indexKey, recomputed.st.indexKey);
  // Written back into the text, the field reads as the same rights and homes.
  const CastlingHomes homes = CurrentCastlingHomes();
  std::string again = c.text;
  const size_t fieldStart = again.find(' ', again.find(' ') + 1) + 1;
  again.replace(fieldStart, again.find(' ', fieldStart) - fieldStart, written);
  EXPECT_EQ(Parse(again), "");
  EXPECT_TRUE(std::equal(first.st.castling, first.st.castling + 4, game.parsed.st.castling)) << again;
  for (int side = 0; side < 2; ++side) {
    for (int wing = 0; wing < 2; ++wing) {
      if (first.st.castling[CastleIndex(side, wing == 1)]) {
        EXPECT_EQ(board.rookHome[side][wing], homes.rook[side][wing]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Chess960, CastlingFieldTest, ::testing::ValuesIn(kFieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolgar::rules_test
