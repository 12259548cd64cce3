// The opening book as a fresh build ships it: ECO.dat beside the engine.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

const std::string kRuyLopez = "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5";

// The moves `tolgar-tool book probe` marks as the engine's choices.
std::set<std::string> MarkedBookMoves(const std::string& position) {
  std::string command = std::string(TOLGAR_TOOL_BINARY) + " book probe " + TOLGAR_BOOK_FILE + " " + position;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::set<std::string> marked;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof(buffer), pipe.get())) {
    std::string line(buffer);
    if (line.find('*') != std::string::npos) marked.insert(line.substr(0, line.find(' ')));
  }
  return marked;
}

class Book : public ::testing::Test {
 protected:
  void SetUp() override { engine.ReadLine(); }

  std::vector<std::string> Go(const std::string& position) {
    engine.Send(position);
    engine.Send("go wtime 60000 btime 60000");
    return engine.ReadUntil("bestmove", 30000);
  }

  EngineProcess engine;
};

TEST_F(Book, StartPositionIsAnsweredFromTheBookAtOnce) {
  engine.Send("debug on");
  std::vector<std::string> lines = Go("position startpos");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("info string Book contains ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" positions with transpositions"), std::string::npos);
  for (const std::string& l : lines) EXPECT_NE(l, "info depth 1") << "searched instead of playing from the book";
  std::set<std::string> marked = MarkedBookMoves("startpos");
  ASSERT_FALSE(marked.empty());
  EXPECT_TRUE(marked.count(BestMoveOf(lines.back()))) << lines.back();
}

TEST_F(Book, MainLineStaysInTheBookAfterTwelvePlies) {
  std::vector<std::string> lines = Go("position startpos moves " + kRuyLopez);
  std::set<std::string> marked = MarkedBookMoves("startpos moves " + kRuyLopez);
  ASSERT_FALSE(marked.empty());
  EXPECT_TRUE(marked.count(BestMoveOf(lines.back()))) << lines.back();
}

TEST_F(Book, PositionOutsideTheBookIsSearched) {
  std::vector<std::string> lines = Go("position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
  bool searched = false;
  for (const std::string& l : lines) searched |= l == "info depth 1";
  EXPECT_TRUE(searched);
}

// The book holds standard chess: a Chess960 game takes it only from the
// standard start, not from an array given as a position text.
TEST_F(Book, Chess960GameTakesTheBookOnlyFromTheStandardStart) {
  engine.Send("setoption name UCI_Chess960 value true");
  std::vector<std::string> lines = Go("position startpos");
  std::set<std::string> marked = MarkedBookMoves("startpos");
  EXPECT_TRUE(marked.count(BestMoveOf(lines.back()))) << lines.back();
  lines = Go("position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  bool searched = false;
  for (const std::string& l : lines) searched |= l == "info depth 1";
  EXPECT_TRUE(searched);
}

TEST_F(Book, MissingBookFileGivesOneErrorLineOnce) {
  engine.Send("debug on");
  engine.Send("setoption name Book File value no such book.dat");
  // One line: the name below the engine's own directory, then the system's
  // message and code.
  std::string line = engine.ReadLine();
  const std::string head = "info string " + Tested().directory + "no such book.dat: ";
  EXPECT_EQ(line.rfind(head, 0), 0u) << line;
  EXPECT_EQ(line.substr(line.size() - 4), " (2)") << line;
  // The book counts as loaded: a "go" does not read the file again.
  std::vector<std::string> lines = Go("position startpos");
  EXPECT_EQ(lines[0], "info string Remain 37 moves");
}

// Anything but a regular file gives an empty book and one line: a pipe
// without a writer would otherwise block the engine for good. A short file
// is read, and reported.
TEST_F(Book, FilesThatAreNoBookAreReported) {
  char directory[] = "/tmp/tolgar-book-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string dir = directory;
  const std::string fifo = dir + "/pipe.dat";
  const std::string shortFile = dir + "/short.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    std::ofstream out(shortFile, std::ios::binary);
    out << std::string(25, '\0');
  }
  struct Case {
    std::string file;
    std::string line;
  } cases[] = {
      {dir, "info string Book file " + dir + " is not a regular file"},
      {fifo, "info string Book file " + fifo + " is not a regular file"},
      {shortFile, "info string Book file " + shortFile + " is short: 25 of 327,680 bytes"},
  };
  engine.Send("debug on");
  for (const Case& c : cases) {
    engine.Send("setoption name Book File value " + c.file);
    EXPECT_EQ(engine.ReadLine(), c.line);
  }
  EXPECT_EQ(engine.ReadLine(), "info string Book contains 0 positions with transpositions");
  engine.Send("isready");
  EXPECT_EQ(engine.ReadLine(), "readyok");
  std::remove(fifo.c_str());
  std::remove(shortFile.c_str());
  rmdir(directory);
}

// The book loaded for one name is not used for another: switching the book
// off, naming a new file and switching it on again reads the new file.
TEST_F(Book, ChangedBookFileIsReadWhenTheBookIsNextUsed) {
  engine.Send("debug on");
  engine.Send("setoption name OwnBook value true");
  EXPECT_EQ(engine.ReadLine().rfind("info string Book contains ", 0), 0u);
  engine.Send("setoption name OwnBook value false");
  engine.Send("setoption name Book File value no such book.dat");
  engine.Send("setoption name OwnBook value true");
  std::string line = engine.ReadLine();
  EXPECT_EQ(line.rfind("info string " + Tested().directory + "no such book.dat: ", 0), 0u) << line;
}

// A Polyglot book (a name ending in .bin), as GUIs hand one over: read at
// once, and answering the start position with the one move its lines play.
TEST_F(Book, PolyglotBookIsReadAndAnswersFromIt) {
  engine.Send("debug on");
  engine.Send(std::string("setoption name Book File value ") + TOLGAR_SOURCE_DIR + "/tests/book/polyglot/openings.bin");
  EXPECT_EQ(engine.ReadLine(), "info string Polyglot book contains 615 positions and 848 moves");
  std::vector<std::string> lines = Go("position startpos");
  for (const std::string& l : lines) EXPECT_NE(l, "info depth 1") << "searched instead of playing from the book";
  EXPECT_EQ(BestMoveOf(lines.back()), "d2d4") << lines.back();
}

}  // namespace
}  // namespace tolgar::testing
