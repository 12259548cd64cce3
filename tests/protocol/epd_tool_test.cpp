// `tolgar-tool epd` as a user runs it on a test suite: every search bounded
// by depth, so that the verdicts are the engine's own and never the clock's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tolgar::testing {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status;
  std::string out, err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// White mates at once with Ra8# (a1a8) and with nothing else; Kf1 is legal.
constexpr char kMateInOne[] = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -";

class EpdTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("tolgar_epd_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  ToolRun Run(const std::string& arguments) {
    const std::string command = "cd '" + dir_.string() + "' && " + TOLGAR_TOOL_BINARY + " epd " + arguments +
                                " </dev/null >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir_ / "stdout.txt"), ReadFile(dir_ / "stderr.txt")};
  }
  // The suite's lines in a file of the test directory, searched to depth 2.
  ToolRun RunLines(const std::string& text, const std::string& more = "") {
    std::ofstream(dir_ / "suite.epd", std::ios::binary) << text;
    return Run("suite.epd --depth 2" + more);
  }

  fs::path dir_;
};

struct VerdictCase {
  const char* name;
  const char* operations;
  const char* verdict;
};

// The engine plays Ra8# in each: what the operations make of it.
TEST_F(EpdTool, BestAndAvoidedMovesJudgeThePlayedMoveInEitherNotation) {
  const VerdictCase cases[] = {
      {"bm in SAN", "bm Ra8#;", "solved"},
      {"bm in SAN without the mate sign", "bm Ra8;", "solved"},
      {"bm in coordinates", "bm a1a8;", "solved"},
      {"bm another move", "bm Kf1;", "not solved"},
      {"bm among several", "bm Kf1 Ra8#;", "solved"},
      {"am the played move", "am a1a8;", "not solved"},
      {"am another move", "am Kf1;", "solved"},
      {"bm and am both kept", "bm Ra8#; am Kf1;", "solved"},
      {"bm kept, am broken", "bm Ra8#; am Ra8#;", "not solved"},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunLines(std::string(kMateInOne) + " " + c.operations + " id \"mate\";\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0].rfind("line 1: id \"mate\" expected ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" played Ra8 (a1a8) " + std::string(c.verdict)), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - std::string(c.verdict).size() - 1), " " + std::string(c.verdict));
    EXPECT_EQ(lines[1], std::string("solved ") + (std::string(c.verdict) == "solved" ? "1" : "0") + " of 1");
  }
}

struct BadLineCase {
  const char* name;
  const char* line;
  const char* reason;
};

// Each bad line is reported by its number, after the good line before it,
// and left out of the count; the good line after it is still searched.
TEST_F(EpdTool, BadLineIsReportedByItsNumberAndSkipped) {
  const BadLineCase cases[] = {
      {"three fields", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w -", "fewer than four position fields"},
      {"no bm or am", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - id \"x\";", "neither \"bm\" nor \"am\""},
      {"bm without a move", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm ;", "\"bm\" without operands"},
      {"string left open", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#; id \"x;", "a string without its closing quote"},
      {"no such move", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Qa8;", "\"Qa8\" names no legal move"},
      {"two moves named", "6k1/5ppp/8/8/8/7K/5PPP/R6R w - - bm Rd1;", "\"Rd1\" names several legal moves"},
      {"no kings", "8/8/8/8/8/8/8/8 w - - bm Ke2;", "Position refused: "},
      {"no legal move", "k7/8/1Q6/8/8/8/8/7K b - - bm Ka7;", "no legal move"},
  };
  for (const BadLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string good = std::string(kMateInOne) + " bm Ra8#;\n";
    const ToolRun run = RunLines(good + "\n# a comment\n" + c.line + "\n" + good);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0].rfind("line 1: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("line 4: bad line, skipped: " + std::string(c.reason), 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("line 5: ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "solved 2 of 2");
  }
}

// The project's suite: SAN and coordinate moves, bm and am, two bad lines;
// to depth 4 every position but the last is solved.
TEST_F(EpdTool, TacticsSuiteIsSolvedButForItsDeepEnding) {
  const std::string suite = std::string(TOLGAR_SOURCE_DIR) + "/tests/epd/tactics.epd";
  const ToolRun run = Run("'" + suite + "' --depth 4");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 17u) << run.out;
  EXPECT_EQ(lines[1], "line 8: id \"scholar's mate\" expected bm h5f7 played Qxf7 (h5f7) solved");
  EXPECT_EQ(lines[7], "line 14: id \"knight promotion fork\" expected bm e8=N+ played e8=N (e7e8n) solved");
  EXPECT_EQ(lines[13].rfind("line 20: id \"lasker reichhelm\" expected bm Kb1 played ", 0), 0u) << lines[13];
  EXPECT_EQ(lines[13].substr(lines[13].size() - 11), " not solved") << lines[13];
  EXPECT_EQ(lines[14].rfind("line 21: bad line, skipped: Position refused: ", 0), 0u) << lines[14];
  EXPECT_EQ(lines[15].rfind("line 22: bad line, skipped: \"Qb2\" names no legal move", 0), 0u) << lines[15];
  EXPECT_EQ(lines[16], "solved 13 of 14");
}

struct UsageCase {
  const char* name;
  const char* arguments;
  int status;
  const char* error;  // the start of what stderr says
};

TEST_F(EpdTool, ArgumentsItCannotTakeEndItWithoutASearch) {
  std::ofstream(dir_ / "suite.epd") << kMateInOne << " bm Ra8#;\n";
  const UsageCase cases[] = {
      {"no file", "--depth 2", 2, "usage: tolgar-tool epd FILE"},
      {"depth and time both", "suite.epd --depth 2 --movetime 100", 2, "usage: tolgar-tool epd FILE"},
      {"depth out of range", "suite.epd --depth 0", 2, "usage: tolgar-tool epd FILE"},
      {"unknown style", "suite.epd --depth 2 --style fast", 2, "usage: tolgar-tool epd FILE"},
      {"option without a value", "suite.epd --depth 2 --option Hash", 2, "usage: tolgar-tool epd FILE"},
      {"unknown option", "suite.epd --depth 2 --option 'Hashes=4'", 2, "no option is named \"Hashes\""},
      {"spin value not a number",
       "suite.epd --depth 2 --option 'MultiPV=two'",
       2,
       "option \"MultiPV\" cannot take the value \"two\""},
      {"check value",
       "suite.epd --depth 2 --option 'Ponder=maybe'",
       2,
       "option \"Ponder\" cannot take the value \"maybe\""},
      {"file missing", "missing.epd --depth 2", 1, "missing.epd: cannot be read"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Each way of setting the engine up still searches and judges: threads and
// the table, the style by its argument, options by name in any letter case.
TEST_F(EpdTool, SettingsOfTheEngineStillSolve) {
  const char* const settings[] = {
      " --threads 2 --hash 1",
      " --style modern",
      " --option 'multipv=3' --option 'Search Style=Modern'",
  };
  for (const char* more : settings) {
    SCOPED_TRACE(more);
    const ToolRun run = RunLines(std::string(kMateInOne) + " bm Ra8#;\n", more);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out).back(), "solved 1 of 1") << run.out;
  }
}

}  // namespace
}  // namespace tolgar::testing
