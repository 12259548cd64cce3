// The commands people type into an engine to look at a position: "go
// perft N", "d" and "eval", each answered on its own lines, and held while
// a search runs as "position" and "go" are.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace tolgar::testing {
namespace {

// Perft 5 of the start position under a sanitizer takes some seconds.
constexpr int kPerftWaitMs = 120000;

class Inspect : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.ReadLine();  // banner
    engine.Send("setoption name OwnBook value false");
  }

  // The lines of a perft up to its total; the root moves' counts by move.
  std::map<std::string, uint64_t> Perft(const std::string& position, int depth, uint64_t* total) {
    engine.Send(position);
    engine.Send("go perft " + std::to_string(depth));
    const std::vector<std::string> lines = engine.ReadUntil("Nodes searched: ", kPerftWaitMs);
    std::map<std::string, uint64_t> counts;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      const size_t colon = lines[i].find(": ");
      if (lines[i].empty()) continue;
      EXPECT_NE(colon, std::string::npos) << lines[i];
      if (colon == std::string::npos) continue;
      EXPECT_EQ(counts.count(lines[i].substr(0, colon)), 0u) << "twice: " << lines[i];
      counts[lines[i].substr(0, colon)] = std::stoull(lines[i].substr(colon + 2));
    }
    *total = lines.empty() ? 0 : std::stoull(lines.back().substr(lines.back().find(':') + 1));
    return counts;
  }

  // The lines of "d" up to its last ("Checkers: ").
  std::vector<std::string> Display(const std::string& position) {
    engine.Send(position);
    engine.Send("d");
    return engine.ReadUntil("Checkers: ");
  }

  EngineProcess engine;
};

std::string LineAfter(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "(no line " + prefix + ")";
}

uint64_t Sum(const std::map<std::string, uint64_t>& counts) {
  uint64_t sum = 0;
  for (const auto& [move, n] : counts) sum += n;
  return sum;
}

// The published divide of the start position at depth 5.
const std::map<std::string, uint64_t> kStartDivide = {
    {"a2a3", 181046}, {"b2b3", 215255}, {"c2c3", 222861}, {"d2d3", 328511}, {"e2e3", 402988},
    {"f2f3", 178889}, {"g2g3", 217210}, {"h2h3", 181044}, {"a2a4", 217832}, {"b2b4", 216145},
    {"c2c4", 240082}, {"d2d4", 361790}, {"e2e4", 405385}, {"f2f4", 198473}, {"g2g4", 214048},
    {"h2h4", 218829}, {"b1a3", 198572}, {"b1c3", 234656}, {"g1f3", 233491}, {"g1h3", 198502},
};

TEST_F(Inspect, PerftOfTheStartPositionByRootMove) {
  uint64_t total = 0;
  EXPECT_EQ(Perft("position startpos", 5, &total), kStartDivide);
  EXPECT_EQ(total, 4865609u);
}

struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  uint64_t nodes;
};

std::ostream& operator<<(std::ostream& out, const PerftCase& c) { return out << c.name; }

// From the published Chess960 results (tests/conformance/chess960.perft):
// arrays with castling still open on either wing, one with an en-passant
// square, one whose kings have moved.
const PerftCase kChess960Cases[] = {
    {"KingOnG1RooksOnFAndH", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 1", 4, 326672},
    {"QueenSideRookOnD", "1qnrkbbr/1pppppp1/p1n4p/8/P7/1P1N1P2/2PPP1PP/QN1RKBBR w HDhd - 0 1", 4, 815535},
    {"EnPassantSquare", "bnqnrbkr/1pp2pp1/p7/3pP2p/4P1P1/8/PPPP3P/BNQNRBKR w HEhe d6 0 1", 4, 962591},
    {"WhiteKingMoved", "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 1", 4, 382958},
};

class InspectChess960 : public Inspect, public ::testing::WithParamInterface<PerftCase> {};

TEST_P(InspectChess960, PublishedCounts) {
  const PerftCase& c = GetParam();
  engine.Send("setoption name UCI_Chess960 value true");
  uint64_t total = 0;
  const std::map<std::string, uint64_t> counts = Perft(std::string("position fen ") + c.fen, c.depth, &total);
  EXPECT_EQ(total, c.nodes);
  EXPECT_EQ(Sum(counts), total);
}

INSTANTIATE_TEST_SUITE_P(Arrays, InspectChess960, ::testing::ValuesIn(kChess960Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Castling is listed as the mode writes it, as "bestmove" would name it.
TEST_F(Inspect, PerftWritesCastlingInTheNotationOfTheMode) {
  uint64_t total = 0;
  std::map<std::string, uint64_t> counts = Perft("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1, &total);
  EXPECT_EQ(counts.count("e1g1"), 1u);
  EXPECT_EQ(counts.count("e1c1"), 1u);
  EXPECT_EQ(total, 26u);
  engine.Send("setoption name UCI_Chess960 value true");
  counts = Perft("position fen 1r2k2r/8/8/8/8/8/8/1R2K1R1 w GBhb - 0 1", 1, &total);
  EXPECT_EQ(counts.count("e1g1"), 1u) << "the king takes its rook on g1";
  EXPECT_EQ(counts.count("e1b1"), 1u);
  EXPECT_EQ(total, Sum(counts));
}

TEST_F(Inspect, PerftWithoutADepthIsRefused) {
  engine.Send("go perft");
  EXPECT_EQ(engine.ReadLine(), "info string go perft needs a depth: go perft N");
  engine.Send("isready");
  EXPECT_EQ(engine.ReadLine(), "readyok");
}

struct DisplayCase {
  const char* name;
  const char* position;  // as sent
  const char* fen;       // as "d" writes it
  const char* side;
  std::set<std::string> checkers;
};

std::ostream& operator<<(std::ostream& out, const DisplayCase& c) { return out << c.name; }

const DisplayCase kDisplayCases[] = {
    {"StartPosition", "position startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "white", {}},
    {"MovesCountInTheMoveNumber",
     "position startpos moves e2e4 e7e5 g1f3",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
     "black",
     {}},
    {"ScholarsMateGivesCheck",
     "position startpos moves e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7",
     "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4",
     "black",
     {"f7"}},
    {"DoubleCheckByRookAndKnight",
     "position fen 4r1k1/8/8/8/8/3n4/8/4K3 w - - 3 40",
     "4r1k1/8/8/8/8/3n4/8/4K3 w - - 3 40",
     "white",
     {"e8", "d3"}},
    {"NineFiles",
     "position fen rnbqkbnr1/ppppppppp/9/9/9/9/PPPPPPPPP/RNBQKBNR1 w - - 0 1",
     "rnbqkbnr1/ppppppppp/9/9/9/9/PPPPPPPPP/RNBQKBNR1 w - - 0 1",
     "white",
     {}},
    {"EnPassantSquareKept",
     "position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2",
     "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2",
     "white",
     {}},
};

class InspectDisplay : public Inspect, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(InspectDisplay, BoardPositionTextKeysSideAndCheckers) {
  const DisplayCase& c = GetParam();
  const std::vector<std::string> lines = Display(c.position);
  const std::string fen = LineAfter(lines, "Fen: ");
  EXPECT_EQ(fen, c.fen);
  EXPECT_EQ(LineAfter(lines, "Side to move: "), c.side);
  std::set<std::string> checkers;
  for (const std::string& word : Words(LineAfter(lines, "Checkers: "))) checkers.insert(word);
  EXPECT_EQ(checkers, c.checkers.empty() ? std::set<std::string>{"-"} : c.checkers);
  // The diagram: eight ranks between rules, White's first rank at the bottom.
  int ranks = 0;
  for (const std::string& line : lines) ranks += line.rfind(" |", 0) == 0;
  EXPECT_EQ(ranks, 8);
  // The position text reads back as the same position: the same keys.
  const std::string keys = LineAfter(lines, "Keys: ");
  EXPECT_EQ(Words(keys).size(), 2u) << keys;
  const std::vector<std::string> again = Display("position fen " + fen);
  EXPECT_EQ(LineAfter(again, "Fen: "), fen);
  EXPECT_EQ(LineAfter(again, "Keys: "), keys);
}

INSTANTIATE_TEST_SUITE_P(Positions, InspectDisplay, ::testing::ValuesIn(kDisplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The diagram shows where each piece stands, side 1 in lower case.
TEST_F(Inspect, DiagramRowsHoldThePieces) {
  const std::vector<std::string> lines = Display("position fen 4r1k1/8/8/8/8/3n4/8/4K3 w - - 0 1");
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    if (line.rfind(" |", 0) == 0) rows.push_back(line);
  }
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], " |   |   |   |   | r |   | k |   | 8");
  EXPECT_EQ(rows[5], " |   |   |   | n |   |   |   |   | 3");
  EXPECT_EQ(rows[7], " |   |   |   |   | K |   |   |   | 1");
}

// The tool's generator outputs of a position: "static" (the side to move's
// view) and the side to move.
struct ToolEval {
  int staticScore = 0;
  int side = 0;
};

ToolEval RunToolEval(const std::string& fen) {
  EngineProcess tool(TOLGAR_TOOL_BINARY, {"eval", fen});
  // The tool is no protocol peer: its lines end as its C library writes them,
  // which on Windows need not be the engine's CR LF.
  std::string json = tool.ReadRawLine(30000);
  while (!json.empty() && (json.back() == '\n' || json.back() == '\r')) json.pop_back();
  EXPECT_EQ(tool.WaitExit(30000), 0);
  ToolEval out;
  out.staticScore = std::stoi(json.substr(json.find("\"static\": ") + 10));
  out.side = std::stoi(json.substr(json.find("\"side\": ") + 8));
  return out;
}

struct EvalCase {
  const char* name;
  const char* fen;
  const char* shown;  // a part this position gives a side
};

std::ostream& operator<<(std::ostream& out, const EvalCase& c) { return out << c.name; }

const EvalCase kEvalCases[] = {
    {"StartPosition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "castling rights"},
    {"BlackToMoveInCheck", "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", "king safety"},
    {"DoubleCheck", "4r1k1/8/8/8/8/3n4/8/4K3 w - - 0 1", "king safety"},
    {"PiecesAttacked", "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", "threats"},
    {"PawnFreeToPromote", "8/4P1k1/8/8/8/8/5K2/8 w - - 0 1", "pawn structure"},
    {"MaterialUp", "4k3/8/8/8/8/8/PPP5/1K1Q4 b - - 0 1", "material"},
    {"Chess960Rights", "1r2k2r/pp3ppp/8/8/8/8/PP3PPP/1R2K1R1 w GBhb - 0 1", "castling rights"},
};

const char* const kPartNames[] =
    {"material", "mobility", "threats", "king cover", "king safety", "pawn structure", "castling rights"};

class InspectEval : public Inspect, public ::testing::WithParamInterface<EvalCase> {};

// Each part's White and Black values give its total, and the totals sum to
// the static score the tool's generation gives, seen from White's side.
TEST_P(InspectEval, PartsSumToTheToolsScore) {
  const EvalCase& c = GetParam();
  const ToolEval tool = RunToolEval(c.fen);
  engine.Send(std::string("position fen ") + c.fen);
  engine.Send("eval");
  const std::vector<std::string> lines = engine.ReadUntil("Static score (side to move): ");
  std::map<std::string, int> totals;
  std::set<std::string> shown;  // the parts either side has
  for (const std::string& line : lines) {
    for (const char* name : kPartNames) {
      if (line.rfind(name, 0) != 0) continue;
      std::istringstream numbers(line.substr(std::string(name).size()));
      int white = 0, black = 0, total = 0;
      ASSERT_TRUE(numbers >> white >> black >> total) << line;
      EXPECT_EQ(white - black, total) << line;
      totals[name] = total;
      if (white != 0 || black != 0) shown.insert(name);
    }
  }
  ASSERT_EQ(totals.size(), std::size(kPartNames));
  int sum = 0;
  for (const auto& [name, total] : totals) sum += total;
  const int whiteView = tool.side == 0 ? tool.staticScore : -tool.staticScore;
  EXPECT_EQ(sum, whiteView);
  EXPECT_EQ(LineAfter(lines, "Total (White's view): "), std::to_string(whiteView));
  EXPECT_EQ(LineAfter(lines, "Static score (side to move): "), std::to_string(tool.staticScore));
  EXPECT_EQ(shown.count(c.shown), 1u) << c.shown;
}

INSTANTIATE_TEST_SUITE_P(Positions, InspectEval, ::testing::ValuesIn(kEvalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only standard chess is taken apart; another board still gets its score.
TEST_F(Inspect, OtherBoardsGetTheStaticScoreAlone) {
  const std::string fen = "rnbqkbnr1/ppppppppp/9/9/9/9/PPPPPPPPP/RNBQKBNR1 w - - 0 1";
  const ToolEval tool = RunToolEval(fen);
  engine.Send("position fen " + fen);
  engine.Send("eval");
  const std::vector<std::string> lines = engine.ReadUntil("Static score (side to move): ");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Parts: the score is taken apart in standard chess only");
  EXPECT_EQ(LineAfter(lines, "Static score (side to move): "), std::to_string(tool.staticScore));
}

// A GUI that sends none of them during a search is not disturbed; one that
// does gets its answers after "bestmove", as held "position" lines are.
TEST_F(Inspect, HeldWhileASearchRuns) {
  engine.Send("position startpos");
  engine.Send("go infinite");
  engine.Send("d");
  engine.Send("eval");
  engine.Send("go perft 2");
  engine.Send("stop");
  const std::vector<std::string> search = engine.ReadUntil("bestmove");
  for (const std::string& line : search) {
    EXPECT_TRUE(line.rfind("info", 0) == 0 || line.rfind("bestmove", 0) == 0) << line;
  }
  const std::vector<std::string> answers = engine.ReadUntil("Nodes searched: ");
  EXPECT_EQ(LineAfter(answers, "Fen: "), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(Words(LineAfter(answers, "Part ")), (std::vector<std::string>{"White", "Black", "Total"}));
  EXPECT_EQ(answers.back(), "Nodes searched: 400");
}

}  // namespace
}  // namespace tolgar::testing
