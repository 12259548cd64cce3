/*
 * Plays opening lines and whole games through BookBuilder and checks the result against the
 * engine's own legal-move filter and book lookup. Lines go in through AddLine and bare key pairs
 * through AddUnit; WeightOf and PositionCount ask the builder directly, while BuildTable turns the
 * units into a slot table that LoadTable writes to disk and loads into the global book. The
 * worker's search position, the options and the book are shared by the whole process, so the
 * fixture frees the book and starts the engine around each test. A test that walks moves with Play
 * must call LoadSearchPosition first.
 */
#include "book_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "book/book.h"
#include "book_input.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/options/options.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/startup.h"
#include "engine/worker.h"
#include "san.h"
#include "temp_dir.h"

namespace tolgar::tool {
namespace {

std::vector<MoveWord> Line(const char* moves) { return MoveWords(moves, 1); }

// All but the two keys stays zero, so there is no usable board here; the result serves only for
// looking up an entry by its keys.
Position Keyed(uint32_t indexKey, uint32_t checkKey) {
  Position position{};
  position.st.indexKey = indexKey;
  position.st.checkKey = checkKey;
  return position;
}

class BookBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    FreeBook();
  }
  void TearDown() override {
    FreeBook();
    StartEngine();
  }

  // Writes the table to a file and loads it the way the engine does.
  void LoadTable(const std::vector<BookEntry>& table) {
    // The file name is the same on each call, and LoadBook keeps a loaded book whose name has not
    // changed, so a second call within one test would need FreeBook first. A failed ASSERT_TRUE
    // leaves only this helper; the test itself goes on.
    path_ = temp_.Path() + "built.dat";
    ASSERT_TRUE(WriteBookFile(path_, table));
    options.values[kBookFile].text = path_;
    LoadBook(options.Text(kBookFile));
  }

  // Book weight of every legal move of the search position, by move text.
  static std::map<std::string, int> RootWeights() {
    Worker& w = MainWorker();
    // This call has to come first: it refreshes both rootMoves and bookWeight for the side to
    // move, and the two arrays share the index j.
    const int32_t count = LegalRootMoves();
    std::map<std::string, int> weights;
    for (int32_t j = 0; j < count; ++j)
      if (w.legal.bookWeight[j] != 0) weights[MoveText(w.pos.rootMoves[j])] = w.legal.bookWeight[j];
    return weights;
  }

  // Takes the form MoveText writes, such as "e2e4", not algebraic notation. The next RootWeights
  // or Play call then sees the opponent's moves, because the side is switched after the move is
  // made.
  static void Play(const char* moveText) {
    Worker& w = MainWorker();
    const int32_t count = LegalRootMoves();
    for (int32_t j = 0; j < count; ++j) {
      if (MoveText(w.pos.rootMoves[j]) == moveText) {
        w.pos.currentMove = &w.pos.rootMoves[j];
        MakeCurrentMove(w.pos);
        SwitchSide(w.pos);
        return;
      }
    }
    // FAIL returns from Play only, so the caller carries on from the unchanged position.
    FAIL() << moveText;
  }

  testing::TempDir temp_;
  std::string path_;
};

TEST_F(BookBuilderTest, EngineFindsTheBuiltPositionsAtTheRoot) {
  Worker& w = MainWorker();
  BookBuilder builder;
  // A result of -1 in failed means that the whole line was played.
  for (const char* line : {"1. e4 e5 2. Nf3 Nc6 3. Bb5", "1. e4 c5 2. Nf3", "1. e4 e5 2. Nf3 Nf6", "1. d4 d5"})
    ASSERT_EQ(builder.AddLine(Line(line)).failed, -1) << line;
  TableStats stats;
  std::vector<BookEntry> table = builder.BuildTable(stats);
  // The first line gives 5 positions, the second adds 2 after the shared 1. e4, the third only the
  // one after Nf6, and the fourth 2: 5 + 2 + 1 + 2 = 10. The start position itself is not counted.
  EXPECT_EQ(stats.found, 10u);
  EXPECT_EQ(stats.written, 10u);
  LoadTable(table);
  EXPECT_EQ(book.count, 10u);

  LoadSearchPosition(w.pos, board.start);
  // Three lines open with e4 and one with d4. Each weight is that of the position the move leads
  // to, not of the position it is played from.
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"e2e4", 3}, {"d2d4", 1}}));
  Play("e2e4");
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"e7e5", 2}, {"c7c5", 1}}));
  Play("e7e5");
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"g1f3", 2}}));
  Play("g1f3");
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"b8c6", 1}, {"g8f6", 1}}));
}

TEST_F(BookBuilderTest, KeysHaveTheOpponentToMoveAndNoEnPassantSquare) {
  BookBuilder builder;
  ASSERT_EQ(builder.AddLine(Line("1. e4 d5 2. e5 f5")).failed, -1);
  EXPECT_EQ(builder.WeightOf(0x257D6965, 0x47F8A75B), 1u);  // after e2e4
  EXPECT_EQ(builder.WeightOf(0x6F66AFD4, 0xEDA0704A), 1u);  // after e4e5
  // After f7f5 the game position has the en-passant square f6; the filter
  // looks the position up without it.
  const uint32_t epIndex = 0x8DB197EE, epCheck = 0xD68E26D0;
  // The two lookups differ only in the en-passant term. With it in the keys the position is
  // unknown; XOR with epIndex and epCheck takes it out and gives the pair that was stored.
  EXPECT_EQ(builder.WeightOf(0xDD0FF346, 0x6A4BD347), 0u);
  EXPECT_EQ(builder.WeightOf(0xDD0FF346 ^ epIndex, 0x6A4BD347 ^ epCheck), 1u);
  EXPECT_EQ(builder.PositionCount(), 4u);
}

TEST_F(BookBuilderTest, OneUnitPerLineReachingAPosition) {
  Worker& w = MainWorker();
  BookBuilder builder;
  ASSERT_EQ(builder.AddLine(Line("1. e4 e5 2. Nf3 Nc6")).failed, -1);
  ASSERT_EQ(builder.AddLine(Line("1. Nf3 Nc6 2. e4 e5")).failed, -1);
  // Passes the position after 1. Nf3 twice.
  ASSERT_EQ(builder.AddLine(Line("1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3")).failed, -1);
  EXPECT_EQ(builder.WeightOf(0x257D6965, 0x47F8A75B), 1u);
  TableStats stats;
  std::vector<BookEntry> table = builder.BuildTable(stats);
  LoadTable(table);
  LoadSearchPosition(w.pos, board.start);
  // The second and third lines give g1f3 one unit each. Counting both passes of the third line
  // would make it 3.
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"e2e4", 1}, {"g1f3", 2}}));
  // One line ends with b8c6 and the other with the double step e7e5, yet both must count for a
  // single position.
  for (const char* move : {"e2e4", "e7e5", "g1f3"}) Play(move);
  // Both move orders reach the position after the fourth ply.
  EXPECT_EQ(RootWeights(), (std::map<std::string, int>{{"b8c6", 2}}));
}

TEST_F(BookBuilderTest, StopsAtAMoveItCannotPlay) {
  struct Case {
    const char* line;
    // The number of moves played before the line stopped; failed is the zero-based index of the
    // offending word, or -1. In a failing case the two are equal: in "1. e4 e5 2. Ke3 Nc6" two
    // moves are played and Ke3 is word 2.
    int32_t played;
    int32_t failed;
    const char* reason;
  };
  // The pairs differ in one detail each. After 2. Ne2 both knights reach c3, so Nc3 is ambiguous
  // and Nbc3 is not. Castling fails while the bishop on f2 gives check, but taking that bishop
  // works. The queen on d3 is covered by the pawn on e4, so the king may not take it but may step
  // to f4.
  const std::vector<Case> cases = {
      {"1. e4 e5 2. Ke3 Nc6", 2, 2, "illegal move"},
      {"1. e4 a6 2. Ne2 a5 3. Nc3", 4, 4, "ambiguous move"},
      {"1. e4 a6 2. Ne2 a5 3. Nbc3", 5, -1, ""},
      {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6 5. O-O", 9, -1, ""},
      {"1. e4 e5 2. Zz9", 2, 2, "unreadable move"},
      {"1. e5", 0, 0, "illegal move"},
      // The knight on c3 is pinned: only the other knight reaches e2.
      {"1. d4 e5 2. e4 Bb4+ 3. Nc3 a6 4. Ne2", 7, -1, ""},
      {"1. d4 e5 2. e4 Bb4+ 3. Nc3 a6 4. Nd5", 6, 6, "illegal move"},
      {"1. e4 e5 2. Nf3 Nf6 3. Bc4 Bc5 4. d3 Bxf2+ 5. O-O", 8, 8, "illegal move"},
      {"1. e4 e5 2. Nf3 Nf6 3. Bc4 Bc5 4. d3 Bxf2+ 5. Kxf2", 9, -1, ""},
      // King steps: onto a defended piece, out of check, into a pawn's reach.
      {"1. e4 d5 2. Ke2 dxe4 3. Ke3 Qd3+ 4. Kxd3", 6, 6, "illegal move"},
      {"1. e4 d5 2. Ke2 dxe4 3. Ke3 Qd3+ 4. Kf4", 7, -1, ""},
      {"1. e4 f5 2. Ke2 fxe4 3. Kf3", 4, 4, "illegal move"},
      {"1. e4 a6 2. e5 d5 3. exd6 exd6 4. Qe2+ Be7 5. Qxe7+", 9, -1, ""},
      {"1. e4 a6 2. e5 d5 3. exd6 exd6 4. Qe2+ Be7 5. Qxe7+ Qxe7+ 6. Be2 Qxe2+ 7. Nxe2", 13, -1, ""},
  };
  for (const Case& c : cases) {
    // A fresh builder for each case keeps PositionCount to this line alone. No line here repeats a
    // position, so the count equals the moves played.
    BookBuilder builder;
    LineResult result = builder.AddLine(Line(c.line));
    EXPECT_EQ(result.played, c.played) << c.line;
    EXPECT_EQ(result.failed, c.failed) << c.line;
    EXPECT_STREQ(result.reason, c.reason) << c.line;
    // The positions before the failing move still count.
    EXPECT_EQ(builder.PositionCount(), static_cast<uint32_t>(c.played)) << c.line;
  }
}

// A game of random legal moves, played with the engine's legal-move filter:
// its move words and the book key pair after each move, computed the way the
// filter looks positions up.
struct RandomGame {
  std::vector<MoveWord> words;
  // The entry at an index belongs to the word at the same index, with the index key in the upper
  // 32 bits and the check key in the lower.
  std::vector<uint64_t> keys;
};

RandomGame PlayRandomGame(uint32_t seed, int plies) {
  Worker& w = MainWorker();
  RandomGame game;
  LoadSearchPosition(w.pos, board.start);
  for (int ply = 0; ply < plies; ++ply) {
    const int32_t count = LegalRootMoves();
    if (count == 0) break;
    // Unsigned arithmetic wraps, so a seed gives the same game on each run. The low bits of such a
    // generator repeat after short periods, which is why the pick below drops eight of them.
    seed = seed * 1664525u + 1013904223u;
    const int32_t pick = static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(count));
    game.words.push_back({WriteSan(w.pos.rootMoves, count, pick), 1});
    Position before;
    // The move is made twice from this copy: once to work out the book keys, and once more to
    // carry the game on. Going on from the first would lose the en-passant square and with it
    // legal captures on the next ply.
    CopyPosition(w.pos.search, before);
    w.pos.currentMove = &w.pos.rootMoves[pick];
    MakeCurrentMove(w.pos);
    // The square is cleared before ComputeKeys so that it does not enter the keys, and the pair is
    // read only after SwitchSide, with the opponent to move.
    w.pos.search.st.epSquare = 0;
    ComputeKeys(w.pos.search);
    SwitchSide(w.pos);
    game.keys.push_back((static_cast<uint64_t>(w.pos.search.st.indexKey) << 32) | w.pos.search.st.checkKey);
    LoadSearchPosition(w.pos, before);
    // The move list still belongs to this ply, since LegalRootMoves has not run again, so pick
    // names the same move as before.
    w.pos.currentMove = &w.pos.rootMoves[pick];
    MakeCurrentMove(w.pos);
    SwitchSide(w.pos);
  }
  return game;
}

// Games with checks, pins, captures, promotions and king walks: the builder
// must play every move the filter allows and key each position as the filter
// does, also when a move comes from its store of resolved moves.
TEST_F(BookBuilderTest, PlaysRandomGamesAsTheLegalMoveFilterDoes) {
  constexpr int kGames = 40, kPlies = 160;
  std::vector<RandomGame> games;
  for (uint32_t seed = 1; seed <= kGames; ++seed) games.push_back(PlayRandomGame(seed, kPlies));
  // The ply limit equals the longest possible game; a lower one would cut games short and played
  // would not match the number of words.
  BookBuilder builder(kPlies);
  for (int pass = 1; pass <= 2; ++pass) {
    for (const RandomGame& game : games) {
      LineResult result = builder.AddLine(game.words);
      // The message is evaluated only when the assertion fails, so failed is a real index there
      // and not -1.
      ASSERT_EQ(result.failed, -1) << game.words[result.failed].text;
      ASSERT_EQ(result.played, static_cast<int32_t>(game.words.size()));
    }
    // Games share early positions, so the pass number is a lower bound: a position reached in
    // three games has weight 3 after the first pass and 6 after the second.
    for (const RandomGame& game : games)
      for (uint64_t key : game.keys) EXPECT_GE(builder.WeightOf(key >> 32, static_cast<uint32_t>(key)), 1u * pass);
  }
  // Keys repeat within a game and between games, so duplicates go before the comparison. The
  // second pass must not have added any position.
  std::vector<uint64_t> distinct;
  for (const RandomGame& game : games) distinct.insert(distinct.end(), game.keys.begin(), game.keys.end());
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(builder.PositionCount(), distinct.size());
}

// Both lines reach the same board and keys, with the en-passant square on d6
// in the first and on f6 in the second: a move resolved in one must not be
// taken for the other.
TEST_F(BookBuilderTest, ResolvedMovesKeepEnPassantSquaresApart) {
  // One builder takes all three lines, because the moves resolved in the first have to be in its
  // store when the second arrives.
  BookBuilder builder;
  LineResult first = builder.AddLine(Line("1. e4 f5 2. e5 Nc6 3. Nc3 Nb8 4. Nb1 d5 5. exd6"));
  EXPECT_EQ(first.failed, -1);
  EXPECT_EQ(first.played, 9);
  // The pawns stand as in the first line, but f5 was the last double step. Eight moves play, and
  // word 8, exd6, finds d6 empty with no en-passant right; exf6 below is the capture allowed here.
  LineResult second = builder.AddLine(Line("1. e4 d5 2. e5 Nc6 3. Nc3 Nb8 4. Nb1 f5 5. exd6"));
  EXPECT_EQ(second.played, 8);
  EXPECT_EQ(second.failed, 8);
  EXPECT_STREQ(second.reason, "illegal move");
  EXPECT_EQ(builder.AddLine(Line("1. e4 d5 2. e5 Nc6 3. Nc3 Nb8 4. Nb1 f5 5. exf6")).failed, -1);
}

TEST_F(BookBuilderTest, PgnGivesTheBookOfTheSameGamesAsTableLines) {
  // The text sets traps for the reader: a result inside a comment, variations, a NAG, an escaped
  // line, a comment to the line end and move numbers without a space. The table below holds the
  // same main lines without them.
  const std::string pgn =
      "[Event \"a\"]\n[White \"x\"]\n\n1. e4 {long comment (1. d4) 1-0} e5 2. Nf3 $1 (2. f4 exf4) Nc6 3. Bb5 a6\n"
      "4. Ba4 Nf6 5. O-O Be7 1-0\n\n"
      "% escaped\n[Event \"b\"]\n1. e4 c5 ; to the line end\n2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 *\n"
      "[Event \"c\"]\n1.d4 d5 2.c4 e6 3.Nc3 Nf6 4.Bg5 Be7 5.e3 O-O 6.Nf3 Nbd7 0-1\n"
      "[Event \"d\"]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 Nf6 1/2-1/2\n";
  const std::string table =
      "eco\tname\tpgn\n"
      "C84\ta\t1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7\n"
      "B90\tb\t1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6\n"
      "D53\tc\t1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 Nbd7\n"
      "C65\td\t1. e4 e5 2. Nf3 Nc6 3. Bb5 Nf6\n";
  // A limit of 3 cuts all four games, while 8 cuts the first three (10, 10 and 12 plies) and
  // leaves the last, with 6, whole.
  for (int32_t maxPly : {3, 8, kDefaultMaxPly}) {
    BookBuilder fromPgn(maxPly), fromTable(maxPly);
    InputCounts pgnCounts, tableCounts;
    ReadBookText(pgn, false, fromPgn, pgnCounts);
    ReadBookText(table, true, fromTable, tableCounts);
    EXPECT_EQ(pgnCounts.games, 4u);
    EXPECT_EQ(pgnCounts.unplayable, 0u);
    EXPECT_EQ(tableCounts.games, 4u);
    TableStats pgnStats, tableStats;
    std::vector<BookEntry> a = fromPgn.BuildTable(pgnStats), b = fromTable.BuildTable(tableStats);
    EXPECT_EQ(pgnStats.written, tableStats.written) << maxPly;
    EXPECT_GT(pgnStats.written, 0u);
    // Comparing the file images checks slots, keys and weights together, where equal counts could
    // hide a difference.
    EXPECT_EQ(BookFileImage(a), BookFileImage(b)) << maxPly;
  }
}

TEST_F(BookBuilderTest, CountsGamesThatCannotBePlayed) {
  const std::string pgn =
      "[Event \"set up\"]\n[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1\"]\n1. Kb2 *\n"
      "[Event \"illegal\"]\n1. e4 e5 2. Ke3 *\n"
      "[Event \"ends early\"]\n1. e4 e5 2. Nf3 *\n"
      "[Event \"no moves\"]\n*\n";
  BookBuilder builder;
  InputCounts counts;
  ReadBookText(pgn, false, builder, counts);
  EXPECT_EQ(counts.games, 4u);
  // The game with a FEN tag and the one with an illegal move count as unplayable. A game without a
  // result and one without moves do not.
  EXPECT_EQ(counts.unplayable, 2u);
  // e4 and e5 twice, Nf3 once; nothing from the set-up game.
  EXPECT_EQ(builder.PositionCount(), 3u);
  EXPECT_EQ(builder.WeightOf(0x257D6965, 0x47F8A75B), 2u);
}

TEST_F(BookBuilderTest, PlyLimitEndsEveryLine) {
  BookBuilder builder(3);
  LineResult result = builder.AddLine(Line("1. e4 e5 2. Nf3 Nc6 3. Bb5"));
  EXPECT_EQ(result.failed, -1);
  // Reaching the limit is not a failure: the other two moves are dropped and failed stays -1.
  EXPECT_EQ(result.played, 3);
  EXPECT_EQ(builder.PositionCount(), 3u);
}

TEST_F(BookBuilderTest, TableUsesTheEnginesSlotsAndProbing) {
  BookBuilder builder;
  auto add = [&](uint32_t index, uint32_t check, int units) {
    for (int i = 0; i < units; ++i) builder.AddUnit(index, check);
  };
  // The home slot is the low 15 bits of the index key, so 5, 0x8005 and 0x10005 all start at slot
  // 5, and 0xFFFFFFFF starts at 32767.
  add(5, 100, 3);
  add(5 | 0x8000, 101, 2);  // same slot, placed after the heavier one
  add(32767, 200, 2);
  add(0xFFFFFFFF, 201, 1);  // slot 32767 too: wraps to 0
  add(0x10005, 100, 1);     // check key 100 is already on its path
  TableStats stats;
  std::vector<BookEntry> table = builder.BuildTable(stats);
  EXPECT_EQ(stats.found, 5u);
  // Of the five positions, the last cannot be stored: a lookup from slot 5 would meet check key
  // 100 at once and return the other position's weight. It is counted as a collision.
  EXPECT_EQ(stats.written, 4u);
  EXPECT_EQ(stats.collisions, 1u);
  EXPECT_EQ(stats.leftOut, 0u);
  EXPECT_EQ(table[5].checkKey, 100u);
  EXPECT_EQ(table[6].checkKey, 101u);
  EXPECT_EQ(table[32767].checkKey, 200u);
  EXPECT_EQ(table[0].checkKey, 201u);
  for (uint32_t slot : {0u, 5u, 6u, 32767u}) {
    EXPECT_EQ(table[slot].occupancy, kBuilderOccupancy);
    EXPECT_EQ(table[slot].unread, kBuilderUnread);
  }

  LoadTable(table);
  // The engine starts at slot 5, meets check key 100, and finds 101 in slot 6, so builder and
  // lookup must step the same way.
  EXPECT_EQ(FindBookEntry(Keyed(5 | 0x8000, 101))->weight, 2);
  EXPECT_EQ(FindBookEntry(Keyed(0xFFFFFFFF, 201))->weight, 1);
  EXPECT_EQ(FindBookEntry(Keyed(5, 100))->weight, 3);
}

TEST_F(BookBuilderTest, LowestWeightsAreLeftOutBeyondNineTenths) {
  BookBuilder builder;
  const uint32_t total = kBookPositionLimit + 9;
  for (uint32_t i = 0; i < total; ++i) {
    // Seeing the light positions first matters: a builder that dropped the latest arrivals would
    // lose heavy ones instead. The odd factor 7919 gives different low 15 bits for different i
    // below 32768, which spreads the home slots.
    uint32_t units = i < 20 ? 1 : 2;  // the light ones are seen first
    for (uint32_t u = 0; u < units; ++u) builder.AddUnit(i * 7919u, i + 1);
  }
  TableStats stats;
  std::vector<BookEntry> table = builder.BuildTable(stats);
  EXPECT_EQ(stats.found, total);
  EXPECT_EQ(stats.written, kBookPositionLimit);
  EXPECT_EQ(stats.leftOut, 9u);
  LoadTable(table);
  EXPECT_EQ(book.count, kBookPositionLimit);
  uint32_t heavyFound = 0, lightFound = 0;
  for (uint32_t i = 0; i < total; ++i) {
    const BookEntry* entry = FindBookEntry(Keyed(i * 7919u, i + 1));
    if (entry == nullptr) continue;
    (entry->weight == 2 ? heavyFound : lightFound) += 1;
  }
  EXPECT_EQ(heavyFound, total - 20);  // every heavy position
  // Nine positions are over the limit and all nine come from the 20 light ones, which leaves 11.
  EXPECT_EQ(lightFound, 11u);
}

TEST_F(BookBuilderTest, WeightStopsAt65535) {
  BookBuilder builder;
  // The weight has 16 bits in the file; without a stop, 70000 units would wrap to 4464.
  for (int i = 0; i < 70000; ++i) builder.AddUnit(1, 2);
  EXPECT_EQ(builder.WeightOf(1, 2), kMaxBookWeight);
  TableStats stats;
  EXPECT_EQ(builder.BuildTable(stats)[1].weight, 65535);
}

}  // namespace
}  // namespace tolgar::tool
