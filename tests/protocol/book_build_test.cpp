// `tolgar-tool book build` as a user runs it: inputs from files and standard
// input, and an output that a failed build leaves as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tolgar::testing {
namespace {

namespace fs = std::filesystem;

// The two games share no position after a move: the main lines give 4 and 3, the 7 that the build
// reports. The variation (2. f4) would make an eighth.
const char kGames[] =
    "[Event \"a\"]\n\n1. e4 {comment} e5 2. Nf3 (2. f4) Nc6 1-0\n\n"
    "[Event \"b\"]\n\n1. d4 d5 2. c4 *\n";
// Both rows repeat moves of kGames, so they raise the count of lines read but add no position.
const char kTable[] = "eco\tname\tpgn\nC20\tKing's Pawn\t1. e4 e5\nA40\tQueen's Pawn\t1. d4\n";
const char kOldBook[] = "the book before";

struct ToolRun {
  int status;
  std::string out, err;
};

// A file that cannot be opened also gives an empty string, so the tests ask fs::exists when
// absence matters.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the text is written out before a
// tool run starts.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class BookBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::path(::testing::TempDir()) / ("tolgar_book_build_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    WriteFile(dir_ / "games.pgn", kGames);
    WriteFile(dir_ / "lines.tsv", kTable);
    WriteFile(dir_ / "out.dat", kOldBook);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the tool in the test directory, standard input from `stdinFile`.
  ToolRun Build(const std::string& arguments, const std::string& stdinFile = "/dev/null") {
    // The shell changes directory before it opens the redirections, so `stdinFile` and both output
    // files are relative to dir_. `arguments` goes in unquoted and is split at spaces.
    std::string command = "cd '" + dir_.string() + "' && " + TOLGAR_TOOL_BINARY + " book build -o out.dat " +
                          arguments + " <" + stdinFile + " >stdout.txt 2>stderr.txt";
    int raw = std::system(command.c_str());
    // A status of -1 means the shell did not exit normally; it matches neither 0 nor 1 in the
    // tests.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir_ / "stdout.txt"), ReadFile(dir_ / "stderr.txt")};
  }

  fs::path dir_;
};

TEST_F(BookBuild, FailedInputsLeaveTheOutputAsItWas) {
  fs::create_directories(dir_ / "folder");
  struct Case {
    const char* arguments;
    const char* message;
  };
  // Readable inputs stand before and after the bad one: a single failure must stop the whole
  // build, wherever it comes.
  const std::vector<Case> cases = {
      {"games.pgn missing.pgn", "missing.pgn: cannot be read: No such file or directory\nno book written\n"},
      {"folder", "folder: is a directory\nno book written\n"},
      {"lines.tsv folder games.pgn", "folder: is a directory\nno book written\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = Build(c.arguments);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_EQ(run.err, c.message) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(ReadFile(dir_ / "out.dat"), kOldBook) << c.arguments;
    EXPECT_FALSE(fs::exists(dir_ / "out.dat.partial")) << c.arguments;
  }
}

TEST_F(BookBuild, ReadsEveryInputAndStandardInput) {
  ToolRun files = Build("games.pgn lines.tsv");
  ASSERT_EQ(files.status, 0) << files.err;
  // Not a terminal: no progress line, and nothing else went wrong.
  EXPECT_EQ(files.err, "");
  // Two games and two table rows make 4; the table's header row is not counted.
  EXPECT_EQ(files.out,
            "4 lines and games read, 0 could not be played to the end\n"
            "7 positions found, 7 written to out.dat\n");
  const std::string book = ReadFile(dir_ / "out.dat");
  EXPECT_EQ(book.size(), 327680u);
  EXPECT_FALSE(fs::exists(dir_ / "out.dat.partial"));

  // Here "-" takes the games from standard input, and the result must match the first book byte
  // for byte.
  ToolRun piped = Build("- lines.tsv", "games.pgn");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, files.out);
  EXPECT_EQ(ReadFile(dir_ / "out.dat"), book);
}

TEST_F(BookBuild, ReportsGamesItCannotPlay) {
  // Only e4 and e5 are played, hence 2 positions. Both games count as read and as not played to
  // the end, yet the build succeeds with status 0.
  WriteFile(dir_ / "bad.pgn",
            "[Event \"x\"]\n1. e4 e5\n2. Ke3 Nc6 *\n[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1\"]\n1. Kb2 *\n");
  ToolRun run = Build("bad.pgn");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "bad.pgn:3: illegal move 'Ke3'; rest of the game skipped\n"
            "bad.pgn:4: game starts from a set-up position; game skipped\n");
  EXPECT_EQ(run.out,
            "2 lines and games read, 2 could not be played to the end\n"
            "2 positions found, 2 written to out.dat\n");
}

}  // namespace
}  // namespace tolgar::testing
