// What GUIs, runners and adapters read from the engine: the last pv line as
// the engine's line and score, MultiPV ranks, and only words the protocol has.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

struct SearchCase {
  const char* name;
  const char* fen;
  int depth;
  int hash;
};

// Openings, middle games and end games, with and without a table, at the
// depths a GUI's analysis passes through in its first seconds.
const SearchCase kSearches[] = {
    {"StartDepth5", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 0},
    {"RuyLopezDepth5", "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", 5, 0},
    {"RookOnSeventhDepth5Hash16", "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b - - 3 22", 5, 16},
    {"PromotionsDepth5", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5, 0},
    {"RookEndingDepth6", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 11", 6, 0},
    {"KnightEndingDepth6", "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/8 b - - 0 1", 6, 0},
    {"RookAndPawnDepth6Hash16", "2K5/p7/7P/5pR1/8/5k2/r7/8 w - - 0 1", 6, 16},
    {"QueenEndingDepth6", "8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1", 6, 0},
    {"PawnEndingDepth6", "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w - - 0 1", 6, 0},
    {"MateInTwoDepth5", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 5, 0},
};

std::string CaseName(const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; }

// The move of the "bestmove" line ending the lines; "" when they do not end
// in one (the engine did not answer in time).
std::string FinalBestMove(const std::vector<std::string>& lines) {
  return lines.empty() ? std::string() : BestMoveOf(lines.back());
}

// The rank the move starts from, '?' when there is no move.
char FromRank(const std::string& move) { return move.size() >= 4 ? move[1] : '?'; }

bool IsPvLine(const std::string& line) { return line.rfind("info ", 0) == 0 && line.find(" pv ") != std::string::npos; }

class Client : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.ReadLine();  // banner
    engine.Send("setoption name OwnBook value false");
  }

  std::vector<std::string> Go(const std::string& position, const std::string& go) {
    engine.Send(position);
    engine.Send(go);
    return engine.ReadUntil("bestmove", 120000);
  }

  EngineProcess engine;
};

class LastLine : public Client, public ::testing::WithParamInterface<SearchCase> {};

// Every client shows the last pv line before "bestmove" as the engine's line
// and evaluation; it must be the line of the move played.
TEST_P(LastLine, StartsWithTheBestMove) {
  const SearchCase& c = GetParam();
  engine.Send("setoption name Hash value " + std::to_string(c.hash));
  const std::vector<std::string> lines = Go(std::string("position fen ") + c.fen,
                                            "go depth " + std::to_string(c.depth));
  std::string last;
  for (const std::string& l : lines)
    if (IsPvLine(l)) last = l;
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(After(last, "pv"), FinalBestMove(lines)) << last;
  EXPECT_NE(last.find(" score "), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Positions, LastLine, ::testing::ValuesIn(kSearches), CaseName);

// With MultiPV 3 the lines are ranked 1 to 3, whatever the number of root
// moves, and the search's first line (before any move has a result) has no
// rank at all.
TEST_F(Client, MultiPvRanksStayWithinTheLinesAskedFor) {
  engine.Send("setoption name MultiPV value 3");
  std::set<std::string> ranks;
  for (const SearchCase& c : kSearches) {
    const std::vector<std::string> lines = Go(std::string("position fen ") + c.fen, "go depth 4");
    for (const std::string& l : lines) {
      if (!IsPvLine(l)) continue;
      const std::string rank = After(l, "multipv");
      EXPECT_TRUE(rank == "1" || rank == "2" || rank == "3") << c.name << ": " << l;
      ranks.insert(rank);
    }
    EXPECT_FALSE(FinalBestMove(lines).empty());
  }
  EXPECT_EQ(ranks, (std::set<std::string>{"1", "2", "3"}));
}

struct MultiPvCase {
  const char* name;
  const char* fen;
};

// Openings, middle games and endings with no mate within reach of depth 5.
const MultiPvCase kMultiPvPositions[] = {
    {"Start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"RuyLopez", "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"},
    {"ItalianBishop", "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"},
    {"QueensGambit", "r1bqk2r/pp1nbppp/2p1pn2/3p4/2PP4/2N1PN2/PPQ2PPP/R1B1KB1R w KQkq - 0 7"},
    {"BothSidesCastle", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"RookOnSeventh", "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b - - 3 22"},
    {"RookEnding", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 11"},
    {"KnightEnding", "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/8 b - - 0 1"},
    {"RookAndPawn", "2K5/p7/7P/5pR1/8/5k2/r7/8 w - - 0 1"},
    {"QueenEnding", "8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1"},
    {"PawnEnding", "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w - - 0 1"},
};

std::string MultiPvName(const ::testing::TestParamInfo<MultiPvCase>& info) { return info.param.name; }

// "cp N" or "mate N" as one number that orders like the scores.
int ScoreOrder(const std::string& line) {
  constexpr int kMateOrder = 100000;
  const std::string kind = After(line, "score");
  const int value = std::stoi(After(line, kind));
  if (kind == "cp") return value;
  return value > 0 ? kMateOrder - value : -kMateOrder - value;
}

// The pv lines of the given depth, in the order written.
std::vector<std::string> LinesOfDepth(const std::vector<std::string>& lines, const std::string& depth) {
  std::vector<std::string> selected;
  for (const std::string& l : lines)
    if (IsPvLine(l) && After(l, "depth") == depth) selected.push_back(l);
  return selected;
}

// The last `count` pv lines: the block of ranked lines a GUI shows at the end.
// A search that runs past a second also writes blocks within iterations.
std::vector<std::string> LastPvLines(const std::vector<std::string>& lines, size_t count) {
  std::vector<std::string> selected;
  for (auto l = lines.rbegin(); l != lines.rend() && selected.size() < count; ++l)
    if (IsPvLine(*l)) selected.insert(selected.begin(), *l);
  return selected;
}

class MultiPv : public Client, public ::testing::WithParamInterface<MultiPvCase> {};

// With no table and no pruning (the default options), MultiPV 4 ends the
// search with four lines ranked 1 to 4: four different moves, exact scores
// that never rise with rank, each what the move scores searched alone, and
// the first line's move played.
TEST_P(MultiPv, FourRankedLinesScoreAsEachMoveAlone) {
  const std::string position = std::string("position fen ") + GetParam().fen;
  engine.Send("setoption name MultiPV value 4");
  const std::vector<std::string> lines = Go(position, "go depth 5");
  const std::vector<std::string> ranked = LastPvLines(lines, 4);
  ASSERT_EQ(ranked.size(), 4u);
  std::set<std::string> moves;
  for (size_t k = 0; k < ranked.size(); ++k) {
    const std::string& l = ranked[k];
    EXPECT_EQ(After(l, "multipv"), std::to_string(k + 1)) << l;
    EXPECT_EQ(After(l, "depth"), "5") << l;
    EXPECT_EQ(l.find("bound"), std::string::npos) << l;
    if (k > 0) {
      EXPECT_LE(ScoreOrder(l), ScoreOrder(ranked[k - 1])) << l;
    }
    moves.insert(After(l, "pv"));
  }
  EXPECT_EQ(moves.size(), 4u);
  EXPECT_EQ(FinalBestMove(lines), After(ranked[0], "pv"));
  engine.Send("setoption name MultiPV value 1");
  for (const std::string& l : ranked) {
    const std::string move = After(l, "pv");
    const std::vector<std::string> alone = LinesOfDepth(Go(position, "go depth 5 searchmoves " + move), "5");
    ASSERT_FALSE(alone.empty()) << move;
    EXPECT_EQ(ScoreOrder(alone.back()), ScoreOrder(l)) << alone.back();
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, MultiPv, ::testing::ValuesIn(kMultiPvPositions), MultiPvName);

// Words a client cannot parse: an unknown score, infinity, a dash for "no
// move". Searches that used to write each of them: the first line of every
// search, mate windows, the end of every iteration, a position without moves.
TEST_F(Client, OnlyProtocolWordsAreWritten) {
  engine.Send("setoption name UCI_ShowRefutations value true");
  engine.Send("setoption name MultiPV value 2");
  std::vector<std::string> all;
  const std::vector<std::pair<std::string, std::string>> requests = {
      {"position startpos", "go depth 4"},
      {"position fen 2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "go mate 2"},
      {"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 4"},
      {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3"},
      {"position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "go depth 3"},
  };
  for (const auto& [position, go] : requests) {
    const std::vector<std::string> lines = Go(position, go);
    all.insert(all.end(), lines.begin(), lines.end());
  }
  EXPECT_GE(all.size(), 300u);  // enough output for the check to mean something
  for (const std::string& l : all) {
    for (const std::string& w : Words(l)) {
      EXPECT_NE(w, "None") << l;
      EXPECT_TRUE(w != "inf" && w != "+inf" && w != "-inf") << l;
      EXPECT_NE(w, "--") << l;
    }
    if (l.find(" score ") != std::string::npos) {
      const std::string kind = After(l, "score");
      EXPECT_TRUE(kind == "cp" || kind == "mate") << l;
    }
    if (l.rfind("info currmove ", 0) == 0) {
      EXPECT_NE(After(l, "currmovenumber"), "0") << l;
    }
    if (IsPvLine(l)) {
      EXPECT_FALSE(After(l, "pv").empty()) << l;
    }
  }
  EXPECT_EQ(FinalBestMove(all), "(none)");
}

struct SequenceCase {
  const char* name;
  const char* first;  // the search running when the sequence is sent
  std::vector<std::string> sequence;
  bool readyExpected;
};

// Lines a client sends while a search is running or ending, without waiting
// for its "bestmove". The second search is a depth 2 search from the position
// after 1. e4, so its best move is one of Black's.
const SequenceCase kSequences[] = {
    // Sent while a depth search is surely still running: held till its end.
    {"PositionAndGoDuringASearch", "go depth 5", {"position startpos moves e2e4", "go depth 2"}, false},
    {"NewGameDuringASearch", "go depth 5", {"ucinewgame", "position startpos moves e2e4", "go depth 2"}, false},
    // What polyglot and xboard's analysis send to move on.
    {"StopThenPositionAndGo", "go infinite", {"stop", "position startpos moves e2e4", "go depth 2"}, false},
    {"PolyglotRestart",
     "go infinite",
     {"stop", "ucinewgame", "isready", "position startpos moves e2e4", "go depth 2"},
     true},
    // A stop sent with nothing running must not reach into the next search.
    {"StopWhileIdle", "", {"stop", "position startpos moves e2e4", "go depth 2"}, false},
    // The reply was not the one pondered on.
    {"PonderMiss", "go ponder wtime 60000 btime 60000", {"stop", "position startpos moves e2e4", "go depth 2"}, false},
    // A ponderhit sent after a held "go ponder" is that search's.
    {"PonderhitAfterAHeldGoPonder",
     "go infinite",
     {"stop", "position startpos moves e2e4", "go ponder depth 2", "ponderhit"},
     false},
};

class Sequence : public Client, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(Sequence, SecondSearchGetsItsBestMove) {
  const SequenceCase& c = GetParam();
  if (*c.first) {
    engine.Send("position startpos");
    engine.Send(c.first);
    engine.ReadUntil("info depth 1");
  }
  for (const std::string& line : c.sequence) engine.Send(line);
  std::vector<std::string> lines;
  if (*c.first) {
    lines = engine.ReadUntil("bestmove", 30000);
    EXPECT_EQ(FromRank(FinalBestMove(lines)), '2') << "first search, White to move";
  }
  const std::vector<std::string> second = engine.ReadUntil("bestmove", 30000);
  lines.insert(lines.end(), second.begin(), second.end());
  const std::string best = FinalBestMove(second);
  EXPECT_TRUE(FromRank(best) == '7' || FromRank(best) == '8') << "Black to move, no bestmove or: " << best;
  EXPECT_NE(std::find(second.begin(), second.end(), "info depth 2"), second.end()) << "the search ran to depth 2";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "readyok"), c.readyExpected ? 1 : 0);
  EXPECT_TRUE(engine.Silent(300)) << "one bestmove per go";
}

INSTANTIATE_TEST_SUITE_P(Clients, Sequence, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// A "stop" or "quit" sent after a held "go" ends the running search and also
// the one that "go" starts; each gets its bestmove.
TEST_F(Client, StopOrQuitAfterAHeldGoEndsBothSearches) {
  for (const char* last : {"stop", "quit"}) {
    SCOPED_TRACE(last);
    EngineProcess fresh;
    fresh.ReadLine();
    fresh.Send("setoption name OwnBook value false");
    fresh.Send("position startpos");
    fresh.Send("go infinite");
    fresh.ReadUntil("info depth 1");
    fresh.Send("position startpos moves e2e4");
    fresh.Send("go infinite");
    fresh.Send(last);
    EXPECT_EQ(FromRank(FinalBestMove(fresh.ReadUntil("bestmove", 10000))), '2');
    EXPECT_EQ(FromRank(FinalBestMove(fresh.ReadUntil("bestmove", 10000))), '7');
    if (std::string(last) == "quit") {
      EXPECT_EQ(fresh.WaitExit(5000), 0);
    }
  }
}

struct SearchMovesCase {
  const char* name;
  const char* setup;
  const char* go;
  std::set<std::string> allowed;  // empty: every move
};

const SearchMovesCase kSearchMoves[] = {
    {"TwoMoves", "", "go depth 3 searchmoves a2a3 h2h4", {"a2a3", "h2h4"}},
    {"KeywordAfterTheMoves", "", "go searchmoves g1h3 b1a3 depth 3", {"g1h3", "b1a3"}},
    {"IllegalAndUnknownWordsIgnored", "", "go depth 3 searchmoves e2e5 a2a3 zz e1e2", {"a2a3"}},
    {"NoLegalMoveListedSearchesAll", "", "go depth 2 searchmoves e2e5 zz", {}},
    {"BookMoveOnlyAmongThem", "setoption name OwnBook value true", "go depth 2 searchmoves g2g3", {"g2g3"}},
};

class SearchMoves : public Client, public ::testing::WithParamInterface<SearchMovesCase> {};

TEST_P(SearchMoves, RootSearchesOnlyTheListedLegalMoves) {
  const SearchMovesCase& c = GetParam();
  if (*c.setup) engine.Send(c.setup);
  const std::vector<std::string> lines = Go("position startpos", c.go);
  std::set<std::string> tried;
  for (const std::string& l : lines) {
    if (l.rfind("info currmove ", 0) == 0) tried.insert(After(l, "currmove"));
    if (IsPvLine(l)) tried.insert(After(l, "pv"));
  }
  tried.insert(FinalBestMove(lines));
  if (c.allowed.empty()) {
    EXPECT_EQ(tried.size(), 20u);  // every move of the start position
  } else {
    for (const std::string& m : tried) EXPECT_EQ(c.allowed.count(m), 1u) << m;
  }
}

INSTANTIATE_TEST_SUITE_P(Go, SearchMoves, ::testing::ValuesIn(kSearchMoves),
                         [](const ::testing::TestParamInfo<SearchMovesCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tolgar::testing
