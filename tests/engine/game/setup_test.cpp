/*
 * Checks what SetUpGame derives from the game options: board geometry, direction tables, hash
 * keys, the start position and the main worker's copies of it. The fixture writes a size and start
 * number into the shared game object and runs SetUpGame; the tests then read the shared board,
 * time manager and worker. An option changed inside a test therefore takes effect only after
 * another SetUpGame. Key values are pinned as constants and also reached by parsing a text, by
 * ComputeKeys and by an XOR update by hand, so these routes have to agree.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/apply_options.h"
#include "engine/game/board.h"
#include "engine/game/position_text.h"
#include "engine/game_setup.h"
#include "engine/options/options.h"
#include "engine/search/time.h"
#include "engine/worker.h"
#include "lib/math.h"

namespace tolgar {
namespace {

class SetUpGameTest : public ::testing::Test {
 protected:
  // Option values are initialised and handed on first; SetUpFor then replaces game.opt as a whole,
  // so each test starts from default game options on 8 by 8.
  void SetUp() override {
    InitOptionValues();
    HandOptionValuesOn();
    SetUpFor(8, 8);
  }
  // The board and game are globals that outlive the fixture, so a test that leaves a 2 by 2 or
  // ten-file board behind must not pass it on.
  void TearDown() override { SetUpFor(8, 8); }

  // A startNumber of 0 selects the usual start position with castling; other numbers select a
  // Chess960 back rank.
  static void SetUpFor(int width, int height, int startNumber = 0) {
    Worker& w = MainWorker();
    game.opt = TGameOpt{};
    game.opt.width = width;
    game.opt.height = height;
    game.opt.startNumber = startNumber;
    SetUpGame(w);
  }

  // Rank 0 of the start position as letters, side 0 upper case, "." for empty.
  static std::string RankText(int rank) {
    std::string text;
    for (int file = 0; file < board.width; ++file) {
      const int code = board.start.board[SquareAt(file, rank)];
      // The piece code's magnitude indexes the string and its sign gives the side: 2 is N, -6 is
      // k. Only squares on the board may be read, as the string has no letter for codes beyond 6.
      const char letter = ".PNBRQK"[code < 0 ? -code : code];
      text += code < 0 ? static_cast<char>(letter + ('a' - 'A')) : letter;
    }
    return text;
  }
};

void ExpectKeyPair(const KeyPair& pair, uint32_t index, uint32_t check) {
  EXPECT_EQ(pair.index, index);
  EXPECT_EQ(pair.check, check);
}

TEST_F(SetUpGameTest, EightByEightValues) {
  // In the sizes tested the limit equals 2 * ((width - 1) * (height - 1) + 1): here 2 * (7 * 7 +
  // 1) = 100, and 4 on a 2 by 2 board.
  EXPECT_EQ(board.halfmoveLimit, 100);
  EXPECT_EQ(timeManager.expectedPlies, 75);
  EXPECT_EQ(timeManager.plyHorizon, 511);
  EXPECT_EQ(board.captureMode, 1);
  EXPECT_EQ(board.moveSize, 8);
  EXPECT_EQ(board.moveShift, 3);
  // On this board a square is 21 + file + 10 * rank, counting from 0: e1 is 21 + 4 = 25 and e8 is
  // 25 + 70 = 95. Rook homes are indexed by side, then h-file before a-file.
  EXPECT_EQ(board.kingHome[0], 25);
  EXPECT_EQ(board.kingHome[1], 95);
  EXPECT_EQ(board.rookHome[0][0], 28);
  EXPECT_EQ(board.rookHome[0][1], 21);
  EXPECT_EQ(board.rookHome[1][0], 98);
  EXPECT_EQ(board.rookHome[1][1], 91);
}

TEST_F(SetUpGameTest, CompulsoryCapturesGiveCaptureModeTwo) {
  Worker& w = MainWorker();
  // SetUpGame is called directly because SetUpFor would reset game.opt and lose this flag.
  game.opt.capturesCompulsory = true;
  SetUpGame(w);
  EXPECT_EQ(board.captureMode, 2);
}

TEST_F(SetUpGameTest, SquareListRunsFromTheFarRanksCentreOut) {
  ASSERT_EQ(board.squareCount, 64);
  const int rank8[] = {98, 91, 97, 92, 96, 93, 95, 94};  // h8 a8 g8 b8 f8 c8 e8 d8
  const int rank4[] = {54, 55, 53, 56, 52, 57, 51, 58};  // d4 e4 c4 f4 b4 g4 a4 h4
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(board.squareList[i], rank8[i]) << i;
    EXPECT_EQ(board.squareList[32 + i], rank4[i]) << i;
  }
  // Entries k and 63 - k share a file on mirrored ranks: h8 is first and h1 last. So rank 8 runs
  // from the edges inwards, while rank 1 runs from the centre outwards.
  for (int k = 0; k < 64; ++k) {
    int file, rank, mirrorFile, mirrorRank;
    SquareCoords(board.squareList[k], file, rank);
    SquareCoords(board.squareList[63 - k], mirrorFile, mirrorRank);
    EXPECT_EQ(file, mirrorFile) << k;
    EXPECT_EQ(rank, 7 - mirrorRank) << k;
  }
}

TEST_F(SetUpGameTest, DirectionTables) {
  Worker& w = MainWorker();
  // Steps are square differences with a stride of 10, so 10 is one rank forward for side 0 and -10
  // for side 1. The last four entries are squares, not steps: 31 to 48 spans a2 to h3 and 91 to 98
  // the eighth rank, with side 1 mirrored.
  const int16_t side0[kDirections] = {9, 11, -11, -9, 10, -1, 1, -10, 19, 21, 8, 12, -12, -8, -21, -19, 31, 48, 91, 98};
  const int16_t side1[kDirections] = {-11, -9, 9, 11, -10, -1, 1, 10, -21, -19, -12, -8, 8, 12, 19, 21, 71, 88, 21, 28};
  for (int i = 0; i < kDirections; ++i) {
    EXPECT_EQ(board.directions[0][i], side0[i]) << i;
    EXPECT_EQ(board.directions[1][i], side1[i]) << i;
    EXPECT_EQ(w.pos.dirs[i], side0[i]) << i;
  }
}

TEST_F(SetUpGameTest, KeyTableValues) {
  ExpectKeyPair(board.sideKey, 0xC60BE35Fu, 0xD46B988Fu);
  ExpectKeyPair(board.enPassantKey, 0x8DB197EEu, 0xD68E26D0u);
  ExpectKeyPair(board.castlingKeys[0], 0x616E86C6u, 0x9409A0D5u);
  ExpectKeyPair(board.castlingKeys[1], 0x95F444DBu, 0xA71089C5u);
  ExpectKeyPair(board.castlingKeys[2], 0x842CC95Fu, 0xF53CF6DDu);
  ExpectKeyPair(board.castlingKeys[3], 0xF3E3B97Du, 0xFA5554C7u);
  ExpectKeyPair(board.PieceKey(-6, 98), 0xDC6D0808u, 0x45DE33DCu);
  for (int k = 0; k < board.squareCount; ++k) {
    const int square = board.squareList[k];
    // Codes without a piece must have zero keys, so that XORing them in, as for an empty square,
    // leaves a position's key unchanged.
    ExpectKeyPair(board.PieceKey(0, square), 0, 0);
    ExpectKeyPair(board.PieceKey(7, square), 0, 0);
    ExpectKeyPair(board.PieceKey(-17, square), 0, 0);
  }
}

TEST_F(SetUpGameTest, StartPositionAndItsCopies) {
  Worker& w = MainWorker();
  EXPECT_EQ(board.start.st.indexKey, 0x3638DF15u);
  EXPECT_EQ(board.start.st.checkKey, 0x3E370E29u);
  EXPECT_EQ(RankText(0), "RNBQKBNR");
  EXPECT_EQ(RankText(1), "PPPPPPPP");
  EXPECT_EQ(RankText(4), "........");
  EXPECT_EQ(RankText(6), "pppppppp");
  EXPECT_EQ(RankText(7), "rnbqkbnr");
  const PositionState& st = board.start.st;
  EXPECT_EQ(st.side, 0);
  EXPECT_EQ(st.plyNumber, 0);
  EXPECT_EQ(st.halfmoveClock, 0);
  EXPECT_EQ(st.epSquare, 0);
  for (bool right : st.castling) EXPECT_TRUE(right);
  for (int code = -kHandOffset; code <= kHandOffset; ++code) EXPECT_EQ(st.Hand(code), 0);
  // The whole array is compared, border walls included, not just the 64 playable squares.
  for (const Position* copy : {&w.pos.search, &w.pos.root[0], &w.pos.root[1]}) {
    EXPECT_EQ(std::memcmp(copy->board, board.start.board, sizeof board.start.board), 0);
    EXPECT_EQ(copy->st.indexKey, st.indexKey);
    EXPECT_EQ(copy->st.side, 0);
  }
}

// The positions after e2e4, d7d5, e4e5 and f7f5; only the last has an en-passant
// square, since only there an enemy pawn stands beside the double-stepped pawn.
TEST_F(SetUpGameTest, KeysOfAnOpeningSequence) {
  struct Case {
    const char* text;
    uint32_t index, check;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 0x257D6965u, 0x47F8A75Bu},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", 0x4EAA5601u, 0x95A9E652u},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x6F66AFD4u, 0xEDA0704Au},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0xDD0FF346u, 0x6A4BD347u},
  };
  for (const Case& c : cases) {
    // Positions in the text count from 1, and the parser advances this one, so each case needs a
    // fresh start.
    int32_t pos = 1;
    EXPECT_EQ(ParsePositionText(c.text, pos), "");
    EXPECT_EQ(game.parsed.st.indexKey, c.index) << c.text;
    EXPECT_EQ(game.parsed.st.checkKey, c.check) << c.text;
  }
}

// The incremental update of a double step agrees with the from-scratch keys.
TEST_F(SetUpGameTest, IncrementalDoubleStepMatchesComputeKeys) {
  const int e2 = SquareAt(4, 1), e4 = SquareAt(4, 3);
  KeyPair keys{board.start.st.indexKey, board.start.st.checkKey};
  // XOR is its own inverse: the same operation takes the pawn off e2 and puts it on e4, in either
  // order.
  for (int square : {e2, e4}) {
    keys.index ^= board.PieceKey(kPawn, square).index;
    keys.check ^= board.PieceKey(kPawn, square).check;
  }
  keys.index ^= board.sideKey.index;
  keys.check ^= board.sideKey.check;
  ExpectKeyPair(keys, 0x257D6965u, 0x47F8A75Bu);

  // The ply number stays 0 here, while the parsed text for the same position gives 1; the keys
  // still agree, so the ply number is not part of them.
  Position after = board.start;
  after.board[e2] = kEmpty;
  after.board[e4] = kPawn;
  after.st.side = 1;
  ComputeKeys(after);
  EXPECT_EQ(after.st.indexKey, keys.index);
  EXPECT_EQ(after.st.checkKey, keys.check);
}

TEST_F(SetUpGameTest, RunningTwiceKeepsKeysAndTheRandomSequence) {
  Worker& w = MainWorker();
  auto before = std::make_unique<KeyPair[]>(kHandCounters * kBoardCells);
  std::memcpy(before.get(), board.pieceKeys, sizeof board.pieceKeys);
  const uint32_t seed = 0xCAFEF00Du;
  randomGenerator.seed = seed;
  const uint32_t expectedFirst = Random32();
  const uint32_t expectedSecond = Random(1000);

  // The two draws above advanced the seed, so it is put back before the run. SetUpGame must leave
  // it untouched, or set-up would change later random numbers.
  randomGenerator.seed = seed;
  SetUpGame(w);
  EXPECT_EQ(randomGenerator.seed, seed);
  EXPECT_EQ(Random32(), expectedFirst);
  EXPECT_EQ(Random(1000), expectedSecond);
  EXPECT_EQ(std::memcmp(before.get(), board.pieceKeys, sizeof board.pieceKeys), 0);
  EXPECT_EQ(board.start.st.indexKey, 0x3638DF15u);
}

TEST_F(SetUpGameTest, NarrowBoards) {
  // Castling needs at least six files: five give no rights, six give all four.
  SetUpFor(5, 8);
  for (bool right : board.start.st.castling) EXPECT_FALSE(right);
  SetUpFor(6, 8);
  for (bool right : board.start.st.castling) EXPECT_TRUE(right);
  // Two files: knight, rook and queen fall on file 0, knight, rook and king on file 1.
  SetUpFor(2, 8);
  // Several pieces claim the same two files, so the queen and king must be placed after the rooks
  // and knights to remain.
  EXPECT_EQ(RankText(0), "QK");
  EXPECT_EQ(RankText(1), "PP");
  EXPECT_EQ(RankText(6), "pp");
  EXPECT_EQ(RankText(7), "qk");
  EXPECT_EQ(board.start.board[SquareAt(-1, 0)], kWall);  // rules for files 2 and -1 place nothing
  EXPECT_EQ(board.start.board[SquareAt(2, 0)], kWall);
  // Sizes below 2 are raised to 2.
  SetUpFor(1, 0);
  EXPECT_EQ(game.opt.width, 2);
  EXPECT_EQ(game.opt.height, 2);
  EXPECT_EQ(board.squareCount, 4);
  EXPECT_EQ(board.halfmoveLimit, 4);
}

TEST_F(SetUpGameTest, TenFileStartPosition) {
  SetUpFor(10, 8);
  // Rooks, knights and bishops are placed from the edges, queen and king on files width / 2 - 1
  // and width / 2, here 4 and 5; files 3 and 6 stay empty.
  EXPECT_EQ(RankText(0), "RNB.QK.BNR");
  EXPECT_EQ(RankText(7), "rnb.qk.bnr");
  EXPECT_EQ(board.halfmoveLimit, 2 * (9 * 7 + 1));
  EXPECT_EQ(board.directions[0][17], SquareAt(9, 2));
}

TEST_F(SetUpGameTest, Chess960Numbering) {
  struct Case {
    int number;
    const char* backRank;
  } cases[] = {{518, "RNBQKBNR"}, {1, "BQNBNRKR"}, {959, "RKRNNQBB"}};
  for (const Case& c : cases) {
    // By the standard numbering, number 1 puts the bishops on d1 and a1, the queen on the first
    // free square, b1, and the knights on the next two, c1 and e1; rook, king and rook fill the
    // rest.
    SetUpFor(8, 8, c.number);
    EXPECT_EQ(RankText(0), c.backRank) << c.number;
    std::string mirrored = c.backRank;
    for (char& letter : mirrored) letter = static_cast<char>(letter + ('a' - 'A'));
    EXPECT_EQ(RankText(7), mirrored) << c.number;
    // A numbered start has no castling rights, not even 518, whose pieces stand as in the usual
    // position.
    for (bool right : board.start.st.castling) EXPECT_FALSE(right);
  }
}

}  // namespace
}  // namespace tolgar
