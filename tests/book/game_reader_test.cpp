/*
 * Feeds opening tables and PGN text to the game reader and checks which games, move words and line
 * numbers come out. LineReader cuts a text or an open file into lines, and ReadGames turns these
 * into calls on a GameSink, with its flag choosing table lines (true) or PGN (false).
 * RecordingSink writes the calls into one string per game, so a whole sequence of calls is
 * compared at once. The last test checks LineReader alone against std::getline.
 */
#include "game_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace tolgar::tool {
namespace {

// Each game as "line[ fen]: word@line ...", malformed table lines as "bad@line".
class RecordingSink final : public GameSink {
 public:
  // The default is more than any text here holds, so the sink asks for all moves unless a test
  // passes a lower number.
  explicit RecordingSink(int movesWanted = 1000) : movesWanted_(movesWanted) {}
  void StartGame(int32_t line) override {
    games.push_back(std::to_string(line) + ":");
    moves_ = 0;
  }
  // Inserts before the final colon, turning "9:" into "9 fen:". This works only while no move has
  // been added, so the tag has to arrive before the first move.
  void SetUpTag() override { games.back().insert(games.back().size() - 1, " fen"); }
  bool Move(std::string_view word, int32_t line) override {
    std::string& game = games.back();
    game += ' ';
    game.append(word);
    game += '@';
    game += std::to_string(line);
    // False tells the reader that no more moves are wanted. With a limit of 2 the first move
    // returns true and the second, still recorded, returns false.
    return ++moves_ < movesWanted_;
  }
  void EndGame() override { games.back() += " end"; }
  void MalformedLine(int32_t line) override { games.push_back("bad@" + std::to_string(line)); }

  std::vector<std::string> games;

 private:
  int movesWanted_;
  int moves_ = 0;
};

std::vector<std::string> ReadPgn(const std::string& text, int movesWanted = 1000) {
  RecordingSink sink(movesWanted);
  LineReader reader(text);
  ReadGames(reader, false, sink);
  return sink.games;
}

using Games = std::vector<std::string>;

TEST(OpeningTableTest, SkipsTheHeaderAndReportsMalformedLines) {
  const std::string text =
      "eco\tname\tpgn\r\n"
      "C60\tRuy Lopez\t1. e4 e5 2. Nf3 Nc6 3. Bb5\r\n"
      "\n"
      "B00\tno moves field\n"
      "A00\tAmar Opening\t1. Nh3\n";
  std::istringstream in(text);
  std::vector<int32_t> malformed;
  std::vector<Opening> openings = ReadOpeningTable(in, malformed);
  ASSERT_EQ(openings.size(), 2u);
  EXPECT_EQ(openings[0].line, 2);
  EXPECT_EQ(openings[0].code, "C60");
  EXPECT_EQ(openings[0].name, "Ruy Lopez");
  EXPECT_EQ(openings[0].moves, "1. e4 e5 2. Nf3 Nc6 3. Bb5");
  EXPECT_EQ(openings[1].line, 5);
  EXPECT_EQ(malformed, std::vector<int32_t>{4});

  // The builder reads the same lines as games, in file order.
  RecordingSink sink;
  // A new reader starts at the top of the text again. The malformed line shows up between the two
  // games, which checks the order of the calls as well.
  LineReader reader(text);
  ReadGames(reader, true, sink);
  EXPECT_EQ(sink.games, (Games{"2: e4@2 e5@2 Nf3@2 Nc6@2 Bb5@2 end", "bad@4", "5: Nh3@5 end"}));
}

TEST(PgnReaderTest, KeepsOnlyTheMainLineMoves) {
  // Signs attached to a move, as in "Bb5!" and "a6?!", are passed on for the sink to deal with,
  // and so is castling written with zeros. Moves carry the line they stand on, while the number in
  // front of a game is that of its first line.
  EXPECT_EQ(ReadPgn("[Event \"One\"]\n"
                    "[White \"A\"]\n"
                    "\n"
                    "1. e4 {a comment\n"
                    "over two lines} e5 2.Nf3 $1 Nc6 (2... d6 3. d4 (3. Bc4)) 3. Bb5! a6?! ; rest ignored Qh5\n"
                    "% escaped line Qh5\n"
                    "4. Ba4 1-0\n"
                    "\n"
                    "[Event \"Two\"]\n"
                    "[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1\"]\n"
                    "1. Kb2 *\n"
                    "[Event \"Three\"]\n"
                    "1. d4 d5 2. c4 12... O-O 0-0-0\n"
                    "[Event \"Four\"]\n"
                    "1. c4 1/2-1/2\n"),
            (Games{"1: e4@4 e5@5 Nf3@5 Nc6@5 Bb5!@5 a6?!@5 Ba4@7 end",
                   "9 fen: Kb2@11 end",
                   // No result: the next tag line ends the game and opens the next one.
                   "12: d4@13 d5@13 c4@13 O-O@13 0-0-0@13 end",
                   "14: c4@15 end"}));
}

TEST(PgnReaderTest, GameBoundariesAndOddText) {
  struct Case {
    const char* name;
    std::string text;
    Games games;
  };
  // The cases fix where a game starts and ends. Tags without moves make a game, but blank input
  // makes none. A result closes the game and the rest of its line is skipped, so the first 1. d4
  // in the third case is lost. Inside a comment or an open variation neither a result nor a tag
  // line ends anything.
  const std::vector<Case> cases = {
      {"tagless games end at their results", "1. e4 e5 1-0\n1. d4 0-1\n", {"1: e4@1 e5@1 end", "2: d4@2 end"}},
      {"no tags and no result form one game", "1. e4 e5\r\n2. Nf3\r\n", {"1: e4@1 e5@1 Nf3@2 end"}},
      {"text after a result on its line is dropped", "1. e4 1-0 1. d4\n1. c4 *\n", {"1: e4@1 end", "2: c4@2 end"}},
      {"tags only", "[Event \"x\"]\n[Site \"y\"]\n", {"1: end"}},
      {"malformed tags are still tags",
       "[Event \"open\n[]\n[FEN\"8/8/8/8/8/8/8/K6k w - - 0 1\"]\n1. e4 *\n",
       {"1 fen: e4@4 end"}},
      {"a tag inside a comment is comment text", "1. e4 {see\n[Event \"x\"]\n} e5 *\n", {"1: e4@1 e5@3 end"}},
      {"an open variation hides a tag line", "1. e4 (1. d4\n[Event \"x\"]\n) e5 *\n", {"1: e4@1 e5@3 end"}},
      {"a result inside a comment or variation ends nothing", "1. e4 {1-0} (1-0 *) e5 *\n", {"1: e4@1 e5@1 end"}},
      {"annotations, NAGs and move numbers alone", "1. e4 ! $14 1... e5 ?! 2.Nf3 e.p. *\n", {"1: e4@1 e5@1 Nf3@1 end"}},
      {"escape lines only when not in a comment", "% Qh5\n1. e4 {\n% e5\n} d5 *\n% x\n", {"2: e4@2 d5@4 end"}},
      {"unclosed comment runs to the end", "[Event \"x\"]\n1. e4 {no end\n\n[Event \"y\"]\n1. d4\n", {"1: e4@2 end"}},
      {"blank and empty input", "\n \t\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadPgn(c.text), c.games) << c.name;
}

TEST(PgnReaderTest, MovesPastWhatTheSinkWantsAreOnlyLookedThroughForTheEnd) {
  // After the second move the reader calls Move no more for that game, but it must still follow
  // comments, variations and results, or the next game would start at the wrong place.
  EXPECT_EQ(ReadPgn("1. e4 e5 2. Nf3 {c} (2. d4) 1-0\n1. d4 d5 0-1\n[Event \"x\"]\n1. c4 c5 *\n", 2),
            (Games{"1: e4@1 e5@1 end", "2: d4@2 d5@2 end", "3: c4@4 c5@4 end"}));
}

// Lines of a file read in blocks come out as std::getline gives them.
TEST(LineReaderTest, GivesTheLinesOfFilesAndTexts) {
  // With kBlockBytes - 3 letters and the two line-end bytes, only the "a" of "abcdef" fits into
  // the first block, so that line has to be joined from two reads.
  const std::string straddling = std::string(LineReader::kBlockBytes - 3, 'x') + "\r\nabcdef\nlast";
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"one line without an end", "a"},
      {"one line", "a\n"},
      {"CR LF and a last line without an end", "a\r\nb"},
      {"empty lines", "\n\n\r\n"},
      {"a line across the block boundary", straddling},
      {"a line longer than a block", std::string(LineReader::kBlockBytes * 2 + 5, 'y') + "\nz\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    std::istringstream in(c.text);
    for (std::string line; std::getline(in, line);) {
      // std::getline leaves the carriage return of a CR LF end in place, so one is taken off to
      // match what LineReader gives.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      expected.push_back(line);
    }
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(c.text.data(), 1, c.text.size(), file);
    // C requires a repositioning call between writing a stream and reading it; this one also sends
    // the reader to the first byte.
    std::rewind(file);
    LineReader fromFile(file);
    LineReader fromText(c.text);
    // Both sources must behave alike, so the file and the in-memory text go through the same
    // checks.
    for (LineReader* reader : {&fromFile, &fromText}) {
      std::vector<std::string> lines;
      // The view owns no characters, so each line is copied into a string before Next is called
      // again.
      std::string_view line;
      while (reader->Next(line)) lines.emplace_back(line);
      EXPECT_EQ(lines, expected) << c.name;
      EXPECT_EQ(reader->LineNumber(), static_cast<int32_t>(expected.size())) << c.name;
      // Line ends count as bytes read although they are not part of the lines.
      EXPECT_EQ(reader->BytesRead(), c.text.size()) << c.name;
      EXPECT_FALSE(reader->Failed()) << c.name;
    }
    // The stream stays open until the checks on its reader are done; closing it also deletes the
    // temporary file.
    std::fclose(file);
  }
}

}  // namespace
}  // namespace tolgar::tool
