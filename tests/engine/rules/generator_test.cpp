#include "engine/rules/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/apply_options.h"
#include "engine/worker.h"
#include "rules_fixture.h"

namespace tolgar::rules_test {
namespace {

using GeneratorTest = RulesTest;

struct Expected {
  const char* text;
  int key;
  int type;
};

// Generation order and ordering keys of the start position.
constexpr Expected kStartMoves[] = {{"d2d3", 128, 0}, {"d2d4", 129, 31}, {"e2e3", 128, 0}, {"e2e4", 129, 31},
                                    {"c2c3", 128, 0}, {"c2c4", 128, 31}, {"f2f3", 128, 0}, {"f2f4", 128, 31},
                                    {"b2b3", 127, 0}, {"b2b4", 127, 31}, {"g2g3", 127, 0}, {"g2g4", 127, 31},
                                    {"a2a3", 127, 0}, {"a2a4", 127, 31}, {"h2h3", 127, 0}, {"h2h4", 127, 31},
                                    {"b1a3", 127, 0}, {"b1c3", 129, 0},  {"g1f3", 129, 0}, {"g1h3", 127, 0}};

TEST_F(GeneratorTest, StartPosition) {
  Worker& w = MainWorker();
  for (int side = 0; side < 2; ++side) {
    Load(side == 0 ? "startpos" : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    const std::vector<Move> moves = Generate();
    EXPECT_EQ(w.gen.moverScore, 4078);
    EXPECT_EQ(w.gen.opponentScore, 4078);
    EXPECT_EQ(w.gen.staticScore, 10);
    EXPECT_EQ(w.gen.moveCount, 20);
    EXPECT_FALSE(w.gen.inCheck[0]);
    EXPECT_FALSE(w.gen.inCheck[1]);
    EXPECT_EQ(w.gen.moverCaptureState, 0);
    EXPECT_EQ(w.gen.bestKey, 129);
    if (side == 1) continue;
    ASSERT_EQ(moves.size(), std::size(kStartMoves));
    for (size_t i = 0; i < moves.size(); ++i) {
      EXPECT_EQ(MoveText(moves[i]), kStartMoves[i].text) << i;
      EXPECT_EQ(moves[i].key, kStartMoves[i].key) << i;
      EXPECT_EQ(moves[i].type, kStartMoves[i].type) << i;
      EXPECT_EQ(moves[i].captured, 0) << i;
      EXPECT_EQ(moves[i].padding[0], 0) << i;
    }
  }
}

// The generator leaves the position exactly as it found it, keys included.
TEST_F(GeneratorTest, PositionUnchanged) {
  Worker& w = MainWorker();
  for (const char* text : {kKiwipete, kEndgame, kPromotions, kMiddlegame}) {
    Load(text);
    const Position before = w.pos.search;
    const int16_t dirs4 = w.pos.dirs[4];
    Generate();
    EXPECT_TRUE(SamePosition(before, w.pos.search)) << text;
    EXPECT_EQ(w.pos.dirs[4], dirs4) << text;
  }
}

// Option values that remove score terms, seen on the start position.
TEST_F(GeneratorTest, StyleOptionsRemoveTheirTerms) {
  Worker& w = MainWorker();
  struct Case {
    OptionIndex option;
    int32_t value;
    int score;
  } cases[] = {
      {kPawnStructure, 0, 4078 - 42},            // 14 sightings of 3
      {kStylePassiveActive, 0, 4078 - 96 - 40},  // pawn and knight mobility
      {kStyleMaterialPositional, 0, 4078 - 27},  // king cover
  };
  for (const Case& c : cases) {
    InitOptionValues();
    options.values[c.option].value = c.value;
    HandOptionValuesOn();
    SetUpWeights();
    Load("startpos");
    Generate();
    EXPECT_EQ(w.gen.moverScore, c.score) << c.option;
    EXPECT_EQ(w.gen.opponentScore, c.score) << c.option;
    EXPECT_EQ(w.gen.staticScore, 10) << c.option;
  }
}

// Promotion order, queen first; with kings not royal the king comes first;
// without promotion a plain capture and a plain push. a8 is not attacked,
// b8 is attacked once by the rook: the keys follow the 8-bit formula.
TEST_F(GeneratorTest, PawnPromotions) {
  Worker& w = MainWorker();
  struct Case {
    bool notRoyal;
    bool promotion;
    std::vector<std::string> moves;  // to square and type
  } cases[] = {
      {false, true, {"a8:5", "a8:4", "a8:3", "a8:2", "b8:5", "b8:4", "b8:3", "b8:2"}},
      {true, true, {"a8:6", "a8:5", "a8:4", "a8:3", "a8:2", "b8:6", "b8:5", "b8:4", "b8:3", "b8:2"}},
      {false, false, {"a8:0", "b8:0"}},
  };
  int scores[3] = {};
  for (int i = 0; i < 3; ++i) {
    SetRules(false, false, cases[i].notRoyal, cases[i].promotion);
    Load("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<std::string> got;
    for (const Move& m : From(Generate(), "b7")) got.push_back(SquareText(m.to) + ":" + std::to_string(m.type));
    EXPECT_EQ(got, cases[i].moves) << i;
    scores[i] = w.gen.moverScore;
  }
  // The promotion push adds twice the pawn's value instead of its mobility weight.
  EXPECT_EQ(scores[0] - scores[2], 2 * 100 - 6);

  SetRules(false, false, false, true);
  Load("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  std::vector<int> keys;
  for (const Move& m : From(Generate(), "b7")) keys.push_back(m.key);
  EXPECT_EQ(keys, (std::vector<int>{165, 151, 145, 145, 146, 132, 126, 126}));
}

// Divisions by 32 truncate toward zero on the full material difference.
TEST_F(GeneratorTest, OrderingKeys) {
  Worker& w = MainWorker();
  Load("4k3/8/2p5/3p1p2/8/8/8/3QK3 w - - 0 1");
  const std::vector<Move> moves = Generate();
  auto key = [&](const char* text) {
    for (const Move& m : moves) {
      if (MoveText(m) == text) return static_cast<int>(m.key);
    }
    return -1;
  };
  EXPECT_EQ(key("d1d5"), 128 + (100 - 876) / 32);  // defended pawn: 104, not 103
  EXPECT_EQ(key("d1g4"), 127 - 2 * 1 - 876 / 32);  // quiet, attacked once
  EXPECT_EQ(key("d1d4"), 127 + 4 - 1);             // quiet, unattacked: centre gain
  EXPECT_EQ(w.gen.bestKey, 130);
}

TEST_F(GeneratorTest, EnPassantIsAQuietTypedMove) {
  Load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  const std::vector<Move> moves = From(Generate(), "e5");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(MoveText(moves[0]), "e5d6");
  EXPECT_EQ(moves[0].type, kEnPassant);
  EXPECT_EQ(moves[0].captured, 0);
  EXPECT_EQ(moves[0].key, 127 + 3 - 4);
  EXPECT_EQ(MoveText(moves[1]), "e5e6");
  EXPECT_EQ(moves[1].type, kOrdinary);

  Load("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(From(Generate(), "e5").size(), 1u);
}

// A king checked along the e-file: no step along the file, no castling, no
// mobility for the safe steps. Side scores worked out by hand.
TEST_F(GeneratorTest, KingInCheck) {
  Worker& w = MainWorker();
  struct Case {
    const char* text;
    int score;
    std::vector<std::string> kingMoves;
  } cases[] = {
      // 1238 material + 17 rights - 5 check + 40 + 36 rook mobility.
      {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", 1326, {"e1d2", "e1f2", "e1d1", "e1f1"}},
      // Two attackers: a further 270 off; d2 now attacked by the bishop.
      {"4r1k1/8/8/8/1b6/8/8/R3K2R w KQ - 0 1", 1326 - 270, {"e1f2", "e1d1", "e1f1"}},
      // The checking rook on e2 is defended: its threat weight (8) comes off.
      {"4r1k1/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", 1326 - 8, {"e1d1", "e1f1"}},
  };
  for (const Case& c : cases) {
    Load(c.text);
    const std::vector<Move> moves = Generate();
    EXPECT_TRUE(w.gen.inCheck[0]) << c.text;
    EXPECT_FALSE(w.gen.inCheck[1]) << c.text;
    EXPECT_EQ(w.gen.moverScore, c.score) << c.text;
    EXPECT_EQ(Texts(From(moves, "e1")), c.kingMoves) << c.text;
  }
  Load(cases[0].text);
  Generate();
  EXPECT_EQ(w.gen.opponentScore, 794 + 51 + 25);
  EXPECT_EQ(w.gen.staticScore, 1326 - 870 + 10);

  // Without mobility weights the check costs nothing but the double-check penalty remains.
  options.values[kStylePassiveActive].value = 0;
  HandOptionValuesOn();
  SetUpWeights();
  Load(cases[1].text);
  Generate();
  EXPECT_EQ(w.gen.moverScore, 1238 + 17 - 270);
}

TEST_F(GeneratorTest, Castling) {
  struct Case {
    const char* text;
    std::vector<std::string> castles;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1c1", "e1g1"}},  // queen side is tried first
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", {"e1g1"}},         // b1 beside the rook
      {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", {"e1c1"}},         // destination occupied
      {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", {"e1c1"}},        // f1 attacked
      {"r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq - 0 1", {"e1c1"}},        // g1 attacked
      {"r3k2r/8/8/8/8/8/8/R3K2R w K - 0 1", {"e1g1"}},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {"e8c8", "e8g8"}},
  };
  for (const Case& c : cases) {
    Load(c.text);
    std::vector<std::string> castles;
    const std::vector<Move> moves = Generate();
    for (const Move& m : moves) {
      if (m.type == kCastleKingSide || m.type == kCastleQueenSide) {
        castles.push_back(MoveText(m));
        EXPECT_EQ(m.type, m.to > m.from ? kCastleKingSide : kCastleQueenSide);
      }
    }
    EXPECT_EQ(castles, c.castles) << c.text;
  }
}

// The king takes only pieces the opponent does not defend.
TEST_F(GeneratorTest, KingCapturesUndefendedPiecesOnly) {
  Load("4k3/8/8/8/5b2/8/3n4/4K3 w - - 0 1");
  EXPECT_EQ(Texts(From(Generate(), "e1")), (std::vector<std::string>{"e1f2", "e1e2", "e1d1"}));
  Load("4k3/8/8/8/8/8/3n4/4K3 w - - 0 1");
  const std::vector<Move> moves = From(Generate(), "e1");
  EXPECT_EQ(Texts(moves), (std::vector<std::string>{"e1d2", "e1f2", "e1e2", "e1d1"}));
  EXPECT_EQ(moves[0].key, 128 + 237 / 32);
  EXPECT_EQ(moves[0].captured, -kKnight);
}

TEST_F(GeneratorTest, AttackOnTheOpponentKingSetsItsFlag) {
  Worker& w = MainWorker();
  Load("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
  Generate();
  EXPECT_FALSE(w.gen.inCheck[0]);
  EXPECT_TRUE(w.gen.inCheck[1]);
  EXPECT_EQ(w.gen.moverCaptureState, 1);
}

// The rook behind a wall square only blocks; the wall itself never moves.
TEST_F(GeneratorTest, WallSquaresOnlyBlock) {
  Load("4k3/8/8/8/8/8/8/R_2K3 w - - 0 1");
  const std::vector<Move> moves = Generate();
  EXPECT_EQ(From(moves, "a1").size(), 7u);
  EXPECT_TRUE(From(moves, "b1").empty());
}

TEST_F(GeneratorTest, CompulsoryCapturesDropQuietMoves) {
  Worker& w = MainWorker();
  SetRules(false, true, false, true);
  // Pawn, king and castling moves come before the rook's capture in the walk.
  Load("r3k3/8/8/8/4P3/8/8/R3K3 w Q - 0 1");
  const std::vector<Move> moves = Generate();
  EXPECT_EQ(Texts(moves), (std::vector<std::string>{"a1a8"}));
  EXPECT_EQ(w.gen.moverCaptureState, 2);
  EXPECT_EQ(w.gen.captureState[1], 2);  // the a8 rook takes on a1 as well

  Load("4k3/8/8/8/4P3/8/8/R3K3 w Q - 0 1");
  Generate();
  EXPECT_EQ(w.gen.moverCaptureState, 0);
  EXPECT_EQ(w.gen.moveCount, 1 + 5 + 1 + 10);  // push, king steps, castling, rook
}

// One knight in hand: 62 drops on the empty squares in square-list order
// (reverse order for side 1), after the king's moves; the hand bonus counts
// at least two pieces.
TEST_F(GeneratorTest, Drops) {
  Worker& w = MainWorker();
  SetRules(true, false, false, true);
  for (int side = 0; side < 2; ++side) {
    Load(side == 0 ? "4k3/8/8/8/8/8/8/4K3 w - - 0 1" : "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    Generate();
    const int plain = w.gen.moverScore;
    const int handCode = side == 0 ? -kKnight : kKnight;
    const int scores[] = {0, 574, 574, 3 * 237 + 100};
    for (int n = 1; n <= 3; ++n) {
      w.pos.search.st.Hand(handCode) = n;
      Generate();
      EXPECT_EQ(w.gen.moverScore - plain, scores[n]) << side << " " << n;
    }
    w.pos.search.st.Hand(handCode) = 1;
    const std::vector<Move> moves = Generate();
    ASSERT_EQ(moves.size(), 5u + 62u) << side;
    std::vector<int> expected;
    for (int i = 0; i < board.squareCount; ++i) {
      const int sq = board.squareList[side == 0 ? i : board.squareCount - 1 - i];
      if (w.pos.search.board[sq] == kEmpty) expected.push_back(sq);
    }
    std::vector<int> got;
    for (size_t i = 5; i < moves.size(); ++i) {
      EXPECT_EQ(moves[i].type, kDrop);
      EXPECT_EQ(moves[i].from, moves[i].to);
      EXPECT_EQ(moves[i].piece, -handCode);
      got.push_back(moves[i].to);
      // Next to the enemy king: attacked once.
      if (moves[i].to == Sq(side == 0 ? "d7" : "d2")) {
        EXPECT_EQ(moves[i].key, 127 - 2 - 237 / 32);
      }
    }
    EXPECT_EQ(got, expected) << side;
  }
}

// Shogi kinds, one piece next to two far kings: destinations with their
// types, and what the piece adds to its side's score.
TEST_F(GeneratorTest, ShogiKinds) {
  Worker& w = MainWorker();
  struct Case {
    int code;
    const char* square;
    std::vector<std::string> moves;
    int score;
  } cases[] = {
      {7, "e7", {"e8:12", "e8:0"}, 72},
      {7, "e5", {"e6:0"}, 72},
      {8, "e6", {"d8:13", "d8:0", "f8:13", "f8:0"}, 110 + 2 * 15},
      {9, "e5", {"e6:0", "e7:0", "e8:0"}, 100},
      {10, "e7", {"d8:15", "d8:0", "f8:15", "f8:0", "d6:0", "f6:0", "e8:15", "e8:0"}, 170},
      {11, "e5", {"d6:0", "f6:0", "e6:0", "d5:0", "f5:0", "e4:0"}, 200},
      {12, "e5", {"d6:0", "f6:0", "e6:0", "d5:0", "f5:0", "e4:0"}, 200},
      {16,
       "e5",
       {"e6:0",
        "d5:0",
        "f5:0",
        "e4:0",
        "d6:0",
        "c7:0",
        "b8:0",
        "f6:0",
        "g7:0",
        "h8:0",
        "d4:0",
        "c3:0",
        "b2:0",
        "a1:0",
        "f4:0",
        "g3:0",
        "h2:0"},
       454},
      {17,
       "e5",
       {"d6:0",
        "f6:0",
        "d4:0",
        "f4:0",
        "e6:0",
        "e7:0",
        "e8:0",
        "d5:0",
        "c5:0",
        "b5:0",
        "a5:0",
        "f5:0",
        "g5:0",
        "h5:0",
        "e4:0",
        "e3:0",
        "e2:0",
        "e1:0"},
       664},
  };
  const char* kings = "k7/8/8/8/8/8/8/7K w - - 0 1";
  Load(kings);
  Generate();
  const int plain = w.gen.moverScore;
  for (const Case& c : cases) {
    Load(kings);
    w.pos.search.board[Sq(c.square)] = static_cast<PieceCode>(c.code);
    std::vector<std::string> got;
    for (const Move& m : From(Generate(), c.square)) got.push_back(SquareText(m.to) + ":" + std::to_string(m.type));
    EXPECT_EQ(got, c.moves) << c.code << " " << c.square;
    EXPECT_EQ(w.gen.moverScore - plain, c.score) << c.code << " " << c.square;
  }
}

TEST_F(GeneratorTest, StoreFlagOffWritesNothing) {
  Worker& w = MainWorker();
  Load("startpos");
  Generate();
  for (Move& m : w.pos.rootMoves) m = Move{1, 2, 3, 4, 5, 6, 7, 8};
  Load(kKiwipete);
  w.gen.storeFlag = false;
  GenerateMoves(w.pos, w.gen, w.passes);
  w.gen.storeFlag = true;
  EXPECT_EQ(w.gen.moveCount, 20);
  for (const Move& m : w.pos.rootMoves) ASSERT_EQ(m.key, 1);
  EXPECT_EQ(w.gen.staticScore,
            static_cast<int16_t>(w.gen.moverScore - w.gen.opponentScore + weights.mobilityBonus[20]));
}

}  // namespace
}  // namespace tolgar::rules_test
