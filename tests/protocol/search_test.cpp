// Searches through the real binary: limits, stopping, mates, MultiPV and the
// exact lines of known searches.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The mate_in_two cases of both transcript suites spell this position out again, so a change here
// has to be made there as well.
const std::string kMateInTwo = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1";
// White to move is already mated by the queen on h4, so there is no legal move to answer with.
const std::string kFoolsMate = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
// Black to move is not in check, but the queen covers g8, g7 and h7, so again no move exists.
const std::string kStalemate = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

// GoogleTest builds a new fixture object for each test, so each test has its own engine and
// options set in one do not carry over into the next.
class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    // The banner is the first thing in the engine's output; left unread, it would turn up as the
    // first line of a test's own result.
    engine.ReadLine();  // banner
    // The book is on by default and could answer without a search. A test that wants it has to
    // switch it on again after this point.
    engine.Send("setoption name OwnBook value false");
  }

  // An empty position sends only the go command, so the search runs on whatever position the
  // engine already holds. The bestmove line is included in the result, which is why callers look
  // at lines.back(). The timeout limits the waiting, not the search.
  std::vector<std::string> Go(const std::string& position, const std::string& go, int timeoutMs = 60000) {
    if (!position.empty()) engine.Send(position);
    engine.Send(go);
    return engine.ReadUntil("bestmove", timeoutMs);
  }

  // Asking rfind for a match at index 0 tests the start of the line only, so a prefix found
  // further along does not count.
  static std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) found.push_back(l);
    return found;
  }

  EngineProcess engine;
};

// Time, speed and table fill vary from run to run; everything else must not.
std::string Masked(const std::string& line) {
  // Copies the line word by word and puts X for the single word after each of the three names:
  // "info time 12 nodes 5" becomes "info time X nodes 5". Blanks are kept as they are, because the
  // result is compared as a whole string.
  std::string masked;
  size_t i = 0;
  while (i < line.size()) {
    size_t next = line.find(' ', i);
    std::string word = line.substr(i, next == std::string::npos ? std::string::npos : next - i);
    masked += word;
    // The last word has no blank after it, so stopping here avoids adding one that the line did
    // not have.
    if (next == std::string::npos) break;
    masked += ' ';
    i = next + 1;
    if (word == "time" || word == "nps" || word == "hashfull") {
      size_t end = line.find(' ', i);
      masked += 'X';
      if (end == std::string::npos) break;
      // This leaves i on the blank after the value, not past it. The next pass then reads an empty
      // word and copies that blank, which keeps X apart from the word that follows.
      i = end;
    }
  }
  return masked;
}

// A file that cannot be opened gives an empty list, not an error, so callers assert that the list
// is not empty before comparing.
std::vector<std::string> ReadTranscript(const std::string& name) {
  std::ifstream in(std::string(TOLGAR_SOURCE_DIR) + "/tests/engine/search/data/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An empty setup means that no option is sent. The file name is relative to the search data
// directory and includes its extension.
struct TranscriptCase {
  const char* file;
  const char* setup;
  const char* position;
  const char* go;
};

// Search already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Transcript : public Search, public ::testing::WithParamInterface<TranscriptCase> {};

TEST_P(Transcript, EveryLineMatchesTheKnownSearch) {
  const TranscriptCase& c = GetParam();
  if (*c.setup) engine.Send(c.setup);
  std::vector<std::string> lines = Go(c.position, c.go);
  // Only the engine's lines are masked here. The stored files must therefore already hold X after
  // time, nps and hashfull.
  for (std::string& l : lines) l = Masked(l);
  std::vector<std::string> expected = ReadTranscript(c.file);
  ASSERT_FALSE(expected.empty()) << c.file;
  EXPECT_EQ(lines, expected);
}

// Both startpos transcripts lost the depth-3 line "cp 9 lowerbound": a fail
// high below depth 2's exact 11 says nothing new and misled GUIs.
INSTANTIATE_TEST_SUITE_P(
    KnownSearches, Transcript,
    ::testing::Values(
        TranscriptCase{"startpos_depth3.txt", "", "position startpos", "go depth 3"},
        TranscriptCase{"startpos_depth3_hash16.txt", "setoption name Hash value 16", "position startpos", "go depth 3"},
        TranscriptCase{"mate_in_two.txt",
                       "",
                       "position fen 2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
                       "go mate 2"}),
    // The transcript's file name without ".txt", e.g. startpos_depth3.
    [](const ::testing::TestParamInfo<TranscriptCase>& info) {
      // GoogleTest allows only letters, digits and underscores in a test name, so the dot and what
      // follows it have to go.
      const std::string file = info.param.file;
      return file.substr(0, file.find('.'));
    });

// The whole output of a depth-6 search in ten positions, with no table and
// with one, held against a recorded run: a change meant to keep every node
// must keep every line. TOLGAR_RECORD_SEARCHES=1 writes the files anew.
// A sanitizer build on a busy machine takes minutes where a release build
// takes seconds.
constexpr int kSlowSearchMs = 280000;

// The name is part of both the test name and the recorded file's name, so renaming a case means
// renaming or recording its files again.
struct DepthSixCase {
  const char* name;
  const char* position;
};

class DepthSix : public Search, public ::testing::WithParamInterface<std::tuple<DepthSixCase, int>> {};

TEST_P(DepthSix, EveryLineMatchesTheRecordedSearch) {
  const auto& [c, hash] = GetParam();
  engine.Send("setoption name Hash value " + std::to_string(hash));
  std::vector<std::string> kept;
  // A line such as "info time 1003 nodes 250000 ..." is dropped, while one with "nodes 1" is kept
  // and masked. The blank after the 1 keeps "nodes 15" from matching.
  for (const std::string& l : Go(c.position, "go depth 6", kSlowSearchMs))
    // The once-a-second status lines depend on the machine's speed.
    if (l.rfind("info time ", 0) != 0 || l.find(" nodes 1 ") != std::string::npos) kept.push_back(Masked(l));
  const std::string file = std::string("depth6/") + c.name + "_hash" + std::to_string(hash) + ".txt";
  // Only the presence of the variable counts, so even the value 0 records. A recording run
  // compares nothing, so it has to be followed by a normal run to check the result.
  if (std::getenv("TOLGAR_RECORD_SEARCHES")) {
    // Opening the stream empties an existing file but creates no directory, so depth6 must already
    // be there.
    std::ofstream out(std::string(TOLGAR_SOURCE_DIR) + "/tests/engine/search/data/" + file);
    for (const std::string& l : kept) out << l << "\n";
    return;
  }
  std::vector<std::string> expected = ReadTranscript(file);
  ASSERT_FALSE(expected.empty()) << file;
  EXPECT_EQ(kept, expected);
}

// Combine pairs the ten positions with both table sizes, giving 20 tests. A new position needs two
// recorded files before its tests can pass.
INSTANTIATE_TEST_SUITE_P(
    RecordedSearches, DepthSix,
    ::testing::Combine(
        ::testing::Values(
            DepthSixCase{"startpos", "position startpos"},
            DepthSixCase{"kiwipete",
                         "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
            DepthSixCase{"rook_endgame", "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
            DepthSixCase{"promotions", "position fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
            DepthSixCase{"pawn_on_d7", "position fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
            DepthSixCase{"quiet_middlegame",
                         "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
            DepthSixCase{"mate_in_two", "position fen 2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1"},
            DepthSixCase{"queen_against_king", "position fen 8/8/8/4k3/8/8/8/4K2Q w - - 0 1"},
            DepthSixCase{"pawn_race", "position fen 8/8/1p3k2/p1p5/P1P5/1P3K2/8/8 w - - 0 1"},
            DepthSixCase{"sicilian_black_to_move",
                         "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3"}),
        ::testing::Values(0, 16)),
    // The position and the table, e.g. kiwipete_hash16.
    [](const ::testing::TestParamInfo<std::tuple<DepthSixCase, int>>& info) {
      // This is the same stem as the recorded file's name, so a failing test tells which file to
      // look at.
      return std::string(std::get<0>(info.param).name) + "_hash" + std::to_string(std::get<1>(info.param));
    });

TEST_F(Search, SameSearchTwiceGivesTheSameLines) {
  // The once-a-second status lines depend on the machine's speed.
  auto steady = [](const std::vector<std::string>& lines) {
    // Unlike the depth-6 filter, this one drops the "info time" lines with "nodes 1" too.
    std::vector<std::string> kept;
    for (const std::string& l : lines)
      if (l.rfind("info time ", 0) != 0) kept.push_back(Masked(l));
    return kept;
  };
  std::vector<std::string> first = Go("position startpos", "go depth 5");
  std::vector<std::string> second = Go("position startpos", "go depth 5");
  EXPECT_EQ(steady(first), steady(second));
  EXPECT_EQ(Starting(first, "info depth 0").size(), 2u);  // the start burst
  // Calling back() on an empty vector is undefined, so this has to stop the test first.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), "bestmove e2e4 ponder g8f6");
}

TEST_F(Search, NoLegalMoveAnswersOnlyBestmoveNone) {
  for (const std::string& fen : {kFoolsMate, kStalemate}) {
    std::vector<std::string> lines = Go("position fen " + fen, "go depth 3");
    // The whole output is compared, so even one info line ahead of the bestmove fails the test.
    EXPECT_EQ(lines, std::vector<std::string>{"bestmove (none)"}) << fen;
  }
}

TEST_F(Search, MateSearchFindsTheMateInTwo) {
  std::vector<std::string> lines = Go("position fen " + kMateInTwo, "go mate 2");
  EXPECT_FALSE(Starting(lines, "info depth 4 seldepth 4").empty());
  bool mateReported = false;
  // The blanks on both sides matter: without the last one "mate 21" would match as well.
  for (const std::string& l : lines) mateReported |= l.find(" score mate 2 ") != std::string::npos;
  EXPECT_TRUE(mateReported);
  EXPECT_EQ(lines.back(), "bestmove g3g6 ponder g7f6");
}

TEST_F(Search, MateInOneIsFound) {
  // Back-rank mate: Re8#.
  std::vector<std::string> lines = Go("position fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1", "go mate 1");
  // The line must match in full, so a ponder move after the mating move would fail; the game is
  // over and there is no reply to ponder on.
  EXPECT_EQ(lines.back(), "bestmove e1e8");
}

TEST_F(Search, MovetimeAndNodeLimitsEndTheSearch) {
  // The clock starts before the position is sent, so the measured time also covers passing the
  // commands and reading the output.
  auto start = Clock::now();
  std::vector<std::string> lines = Go("position startpos", "go movetime 1000", 10000);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_NE(BestMoveOf(lines.back()), "");
  EXPECT_LT(ms, 5000);  // a loose bound: the limit itself is checked by the time-management tests
  lines = Go("position startpos", "go nodes 5000");
  EXPECT_NE(BestMoveOf(lines.back()), "");
}

TEST_F(Search, ClockSearchWritesItsNotesAndAnswersInTime) {
  engine.Send("debug on");
  auto start = Clock::now();
  std::vector<std::string> lines = Go("position startpos", "go wtime 60000 btime 60000", 20000);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // The three checks below index the list directly and need at least this many lines. They also
  // fix the order: the notes come before any other output of the search.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "info string Remain 37 moves");
  EXPECT_EQ(lines[1], "info string Avg TL: 1.611");
  EXPECT_EQ(lines[2], "info string Max TL: 4.835");
  EXPECT_LT(ms, 20000);
}

TEST_F(Search, InfiniteRunsUntilStopAndIsReadyIsAnsweredMeanwhile) {
  engine.Send("position startpos");
  // Go() would wait here for a bestmove that is due only after "stop", so the commands are sent
  // one by one.
  engine.Send("go infinite");
  engine.Send("isready");
  std::vector<std::string> lines = engine.ReadUntil("readyok", 5000);
  // No bestmove ahead of readyok shows that the answer came while the search was still running.
  EXPECT_TRUE(Starting(lines, "bestmove").empty());
  engine.Send("stop");
  lines = engine.ReadUntil("bestmove", 10000);
  EXPECT_NE(BestMoveOf(lines.back()), "");
  EXPECT_NE(BestMoveOf(lines.back()), "(none)");
  // Whatever the engine wrote after its bestmove would be read ahead of this readyok, so a second
  // bestmove would be caught here.
  engine.Send("isready");
  EXPECT_TRUE(Starting(engine.ReadUntil("readyok", 5000), "bestmove").empty());
}

TEST_F(Search, QuitDuringASearchWritesBestmoveThenExits) {
  engine.Send("position startpos");
  engine.Send("go infinite");
  engine.Send("isready");
  // Waiting for readyok makes sure the engine has got past "go" before "quit" is sent.
  engine.ReadUntil("readyok", 5000);
  engine.Send("quit");
  std::vector<std::string> lines = engine.ReadUntil("bestmove", 10000);
  EXPECT_NE(BestMoveOf(lines.back()), "");
  EXPECT_EQ(engine.WaitExit(5000), 0);
}

TEST_F(Search, EndOfInputDuringASearchWritesBestmoveThenExits) {
  engine.Send("position startpos");
  engine.Send("go infinite");
  // Only the engine's input is closed; its output is still read below. No readyok is awaited, so
  // the end of input may follow right behind "go".
  engine.CloseInput();
  std::vector<std::string> lines = engine.ReadUntil("bestmove", 10000);
  EXPECT_NE(BestMoveOf(lines.back()), "");
  EXPECT_EQ(engine.WaitExit(5000), 0);
}

TEST_F(Search, MultiPvNumbersTheLines) {
  engine.Send("setoption name MultiPV value 3");
  std::vector<std::string> lines = Go("position startpos", "go depth 2");
  bool numbered = false;
  for (const std::string& l : lines) numbered |= l.find(" multipv 1 ") != std::string::npos;
  EXPECT_TRUE(numbered);
  engine.Send("setoption name MultiPV value 0");  // clamps to 1: no multipv part
  // The same process is still running, so if the value 0 were ignored, the 3 set above would still
  // number these lines.
  lines = Go("position startpos", "go depth 2");
  for (const std::string& l : lines) EXPECT_EQ(l.find(" multipv "), std::string::npos) << l;
}

// The number after `word` in a line, or "" when the word is absent.
std::string NumberAfter(const std::string& line, const std::string& word) {
  // The blanks on both sides make it match whole words only, and they are the 2 added below. In
  // "info score cp 9 lowerbound" the match is at 10, the number starts at 10 + 2 + 2 = 14 and "9"
  // is returned. If the number ends the line, find gives npos and substr stops at the end of the
  // string.
  const size_t at = line.find(" " + word + " ");
  if (at == std::string::npos) return "";
  const size_t from = at + word.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}

struct BoundCase {
  const char* name;
  const char* setup;
  const char* position;
};

class BoundLines : public Search, public ::testing::WithParamInterface<BoundCase> {};

// GUIs show a bound line as the engine's score: a lower bound is written only
// above the score shown before it, an upper bound only below it.
TEST_P(BoundLines, OnlyMovePastTheScoreShown) {
  if (*GetParam().setup) engine.Send(GetParam().setup);
  std::vector<std::string> lines = Go(GetParam().position, "go depth 5");
  // The score a GUI would be showing at this point; it means nothing until any is true.
  int shown = 0;
  bool any = false;
  int bounds = 0;
  for (const std::string& l : lines) {
    const std::string cp = NumberAfter(l, "cp");
    // Lines without a centipawn score, mate scores among them, are passed over and leave the shown
    // score as it was.
    if (cp.empty()) continue;
    const int score = std::stoi(cp);
    if (l.find(" lowerbound ") != std::string::npos) {
      ++bounds;
      // A lower bound may be the first score of a search, as there is nothing yet to compare it
      // with. After that it must be strictly higher: with 11 shown, 9 or 11 fails and 12 passes.
      if (any) {
        EXPECT_GT(score, shown) << l;
      }
    } else if (l.find(" upperbound ") != std::string::npos) {
      ++bounds;
      // An upper bound, by contrast, may not come first: it needs a shown score to fall below.
      EXPECT_TRUE(any) << l;
      EXPECT_LT(score, shown) << l;
    }
    // Bounds count as shown too, so of two lower bounds in a row the second must be higher than
    // the first.
    shown = score;
    any = true;
  }
  EXPECT_TRUE(any);
  // Without a bound line the loop checks nothing, so a new case must be a position that gives at
  // least one by depth 5.
  EXPECT_GT(bounds, 0) << "no bound line: the case shows nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Searches, BoundLines,
    ::testing::Values(BoundCase{"ItalianNoTable",
                                "",
                                "position fen r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"},
                      BoundCase{"KiwipeteNoTable",
                                "",
                                "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
                      BoundCase{"BenoniTable",
                                "setoption name Hash value 16",
                                "position fen rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 4"},
                      BoundCase{"StartTable", "setoption name Hash value 16", "position startpos"}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

struct ShownMoveCase {
  const char* name;
  const char* setup;
  const char* position;
  const char* go;
  bool scored;  // a book move comes with no invented score
};

class ShownMove : public Search, public ::testing::WithParamInterface<ShownMoveCase> {};

// Tournament runners and GUIs take the move's score from the pv lines; a
// bestmove with none before it showed an empty score.
TEST_P(ShownMove, BestMoveFollowsAPvLineNamingIt) {
  const ShownMoveCase& c = GetParam();
  // This goes out after SetUp has switched the book off, which is how the BookMove case gets it
  // back.
  if (*c.setup) engine.Send(c.setup);
  std::vector<std::string> lines = Go(c.position, c.go);
  ASSERT_FALSE(lines.empty());
  const std::string best = BestMoveOf(lines.back());
  // Overwritten by each pv line in turn, so it ends as the one nearest to the bestmove.
  std::string last;
  for (const std::string& l : lines)
    if (l.find(" pv ") != std::string::npos) last = l;
  ASSERT_NE(last, "") << "no pv line";
  // The word pv directly in front makes this the first move of the line. The blank after it keeps
  // e7e8 from matching e7e8q, and it must be there even when the line holds a single move.
  EXPECT_NE(last.find(" pv " + best + " "), std::string::npos) << last;
  // Checked both ways: a searched move must have a score, and a book move must not have one.
  EXPECT_EQ(last.find(" score ") != std::string::npos, c.scored) << last;
}

// In the first case the king on a1 is in check and can only take the queen on b2.
INSTANTIATE_TEST_SUITE_P(
    Searches, ShownMove,
    ::testing::Values(
        ShownMoveCase{"OneLegalMoveOnTheClock",
                      "",
                      "position fen 7k/8/8/8/8/8/1q6/K7 w - - 0 1",
                      "go wtime 10000 btime 10000",
                      true},
        ShownMoveCase{"StoppedBeforeTheFirstLine", "", "position startpos", "go nodes 1", true},
        ShownMoveCase{"BookMove", "setoption name OwnBook value true", "position startpos", "go depth 3", false}),
    [](const ::testing::TestParamInfo<ShownMoveCase>& info) { return std::string(info.param.name); });

struct OptionCaseCase {
  const char* name;
  const char* setoption;
  const char* shownBy;  // a part of some line of the search that only the option makes
};

class OptionCase : public Search, public ::testing::WithParamInterface<OptionCaseCase> {};

// The names and values GUIs send in their own case still take effect.
TEST_P(OptionCase, TakesEffectInAnyCase) {
  engine.Send(GetParam().setoption);
  std::vector<std::string> lines = Go("position startpos", "go depth 2");
  bool shown = false;
  for (const std::string& l : lines) shown |= l.find(GetParam().shownBy) != std::string::npos;
  EXPECT_TRUE(shown) << GetParam().setoption;
}

INSTANTIATE_TEST_SUITE_P(
    GuiSpellings, OptionCase,
    ::testing::Values(
        OptionCaseCase{"ScidMultiPv", "setoption name MultiPv value 3", " multipv 3 "},
        OptionCaseCase{"LowerName", "setoption name multipv value 2", " multipv 2 "},
        OptionCaseCase{"UpperCheckValue", "setoption name uci_showcurrline value TRUE", "info currline "}),
    [](const ::testing::TestParamInfo<OptionCaseCase>& info) { return std::string(info.param.name); });

TEST_F(Search, OptionsSentDuringASearchApplyAfterItsBestmove) {
  // The note about the hash table is how this test sees the option take effect, and it is written
  // in debug mode.
  engine.Send("debug on");
  engine.Send("position startpos");
  engine.Send("go infinite");
  engine.Send("setoption name Hash value 1");
  // Sent after the option, so by the time of readyok the engine has read both and a note written
  // at once would be among these lines.
  engine.Send("isready");
  std::vector<std::string> lines = engine.ReadUntil("readyok", 5000);
  for (const std::string& l : lines) EXPECT_EQ(l.find("Hash tables"), std::string::npos) << l;
  engine.Send("stop");
  engine.ReadUntil("bestmove", 10000);
  // The very next line after the bestmove has to be the note, so the option waited for the search
  // but for nothing more.
  std::string next = engine.ReadLine(5000);
  EXPECT_EQ(next.rfind("info string Hash tables 131,072 / ", 0), 0u) << next;
}

// The note comes without "debug on", and the list ends at the refused word:
// e2e4 after it is not made, so White is still to move.
TEST_F(Search, IllegalMoveWordEndsTheMoveList) {
  engine.Send("position startpos moves e2e5 e2e4");
  EXPECT_EQ(engine.ReadLine(), "info string Can not do move e2e5");
  // The empty position keeps the one set above, with its move list cut short.
  std::vector<std::string> lines = Go("", "go depth 1");
  std::string best = BestMoveOf(lines.back());
  // The size is asserted before best[1] is read; an empty answer must not get that far.
  ASSERT_EQ(best.size(), 4u);
  // The second character is the rank the move starts from. White's pieces are still on ranks 1 and
  // 2; had e2e4 been made, Black would move from rank 7 or 8.
  EXPECT_TRUE(best[1] == '1' || best[1] == '2') << best;
}

}  // namespace
}  // namespace tolgar::testing
