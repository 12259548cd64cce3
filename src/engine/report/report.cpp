#include "engine/report/report.h"

#include <algorithm>
#include <string>

#include "engine/console.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/game/types.h"
#include "engine/options/options.h"
#include "engine/report/line_text.h"
#include "engine/report/score_text.h"
#include "engine/rules/legal.h"
#include "engine/search/events.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/search/strength.h"
#include "engine/search/tablebase.h"
#include "engine/search/threads.h"
#include "engine/search/tt.h"
#include "engine/worker.h"
#include "lib/math.h"

namespace tolgar {

namespace {

constexpr int64_t kMillisecondsPerSecond = 1000;

constexpr const char* kCurrentMoveText = "info currmove ";
constexpr const char* kMoveNumberText = " currmovenumber ";
constexpr const char* kDepthLineText = "info depth ";
constexpr const char* kSelDepthLineText = "info seldepth ";
constexpr const char* kStatusText = "info time ";
constexpr const char* kNodesText = " nodes ";
constexpr const char* kNpsText = " nps ";
constexpr const char* kHashFullText = " hashfull ";
constexpr const char* kCurrentLineText = "info currline ";
constexpr const char* kRefutationText = "info refutation ";
constexpr const char* kInfoText = "info";
constexpr const char* kMultiPvText = " multipv ";
constexpr const char* kDepthText = " depth ";
constexpr const char* kSelDepthText = " seldepth ";
constexpr const char* kTimeText = " time ";
constexpr const char* kScoreText = " score ";
constexpr const char* kPvText = " pv ";
constexpr const char* kBestMoveText = "bestmove ";
constexpr const char* kPonderText = " ponder ";
// The protocol's word for "no move": clients read "--" as a move and fail.
constexpr const char* kNoBestMoveText = "bestmove (none)";

// Entry 0 of the line store, which a search that played a book move has not
// created yet.
PvLine& ScratchLine(Worker& w) {
  RootDriver& r = w.root;
  if (r.lines.empty()) {
    r.lines.resize(1);
    r.lines[0] = PvLine{};
    r.lines[0].score = kNoScore;
    r.lineCount = 1;
  }
  return r.lines[0];
}

// Entry 0 holds the root move being searched and the chosen moves of plies
// 2 to last.
void FillScratchPath(Worker& w, PvLine& scratch, int32_t last) {
  const Search& s = w.search;
  const int32_t count = std::min(last, kPvMoves);
  scratch.moveCount = static_cast<int8_t>(count);
  if (count < 1) return;
  const int32_t rootIndex = s.line[1].chosenMove;
  scratch.moves[0] = rootIndex >= 0 && rootIndex < kRootMoveCapacity ? w.legal.generatedIndex[rootIndex] : kNoMove;
  for (int32_t k = 1; k < count; ++k) scratch.moves[k] = static_cast<uint16_t>(s.line[k + 1].chosenMove);
}

// From the elapsed milliseconds whenever there is one: a search shorter than
// a second, every move at blitz, showed 0.
uint64_t NodesPerSecond(uint64_t nodes, int64_t elapsed) {
  if (elapsed < 1) return 0;
  return static_cast<uint64_t>(RoundDiv64(static_cast<int64_t>(nodes) * kMillisecondsPerSecond, elapsed));
}

// Line `index` of the store, under its rank among the best lines (none when
// below 0). Time and nodes are those of the moment of writing, as in the
// status line: a line written again later, or after others found later,
// would otherwise take a GUI's clock and node count back.
void WritePvLine(Worker& w, int32_t index, int32_t rank, int32_t depth) {
  const PvLine& line = w.root.lines[static_cast<size_t>(index)];
  const uint32_t time = w.search.status.elapsed;
  const uint64_t nodes = SearchNodes(w);
  std::string text = kInfoText;
  if (rank >= 0) text += kMultiPvText + std::to_string(rank + 1);
  text += kDepthText + std::to_string(depth);
  text += kSelDepthText + std::to_string(line.selectiveDepth);
  text += kTimeText + std::to_string(time);
  text += kNodesText + std::to_string(nodes);
  text += kNpsText + std::to_string(NodesPerSecond(nodes, time));
  text += TablebaseHitsText(SearchTablebaseHits(w));
  const std::string score = ScoreText(line.score, line.bound);
  if (!score.empty()) text += kScoreText + score;
  const std::string moves = LineText(w, index);
  if (!moves.empty()) text += kPvText + moves;
  WriteLine(text);
}

void ReportCurrentLine(Worker& w) {
  const Search& s = w.search;
  PvLine& scratch = ScratchLine(w);
  const int32_t p = s.ply;
  FillScratchPath(w, scratch, p - 1);
  scratch.depth = s.status.iterationDepth;
  scratch.selectiveDepth = s.status.selectiveDepth;
  scratch.nodes = static_cast<uint32_t>(SearchNodes(w));
  if (p - 1 >= 0) scratch.outcome = s.line[p - 1].outcome;
  int16_t score = 0;
  if (p - 1 >= 1) {
    score = s.line[p - 1].staticScore;
    if ((p & 1) != 0) score = static_cast<int16_t>(-static_cast<int32_t>(score));
  }
  scratch.score = score;
  WriteLine(kCurrentLineText + LineText(w, 0));
}

// The reply the engine expects to the best move: the second move of the line
// last shown for it, as shown, which LineText has played and so found legal.
// Empty when that line has no second move or none was shown.
std::string ExpectedReply(Worker& w, const std::string& bestText) {
  const RootDriver& r = w.root;
  const int32_t entry = r.shownLine[r.order[0]];
  if (entry <= 0 || entry >= r.lineCount) return std::string();
  const std::string line = LineText(w, entry);
  const size_t first = line.find(' ');
  if (first == std::string::npos || line.compare(0, first, bestText) != 0) return std::string();
  const size_t second = line.find(' ', first + 1);
  if (second == std::string::npos) return std::string();
  return line.substr(first + 1, second - first - 1);
}

}  // namespace

void InstallReportHandlers() {
  EventHandler* handlers = searchEvents.handlers;
  handlers[kEventCurrentMove] = ReportCurrentMove;
  handlers[kEventDepth] = ReportDepth;
  handlers[kEventSecond] = ReportPeriodic;
  handlers[kEventSelDepth] = ReportSelDepth;
  handlers[kEventStatus] = ReportStatus;
  handlers[kEventRankedLines] = ReportRankedLines;
  handlers[kEventRefutation] = ReportRefutation;
  handlers[kEventLineAtItsDepth] = ReportLineAtItsDepth;
  handlers[kEventLine] = ReportLine;
}

void ReportCurrentMove(Worker& w) {
  const SearchStatus& status = w.search.status;
  // Between root moves there is no current move, and the protocol has no
  // word for none.
  if (status.moveNumber[0] < 0) return;
  WriteLine(kCurrentMoveText + MoveText(status.move[0]) + kMoveNumberText + std::to_string(status.moveNumber[0] + 1));
}

void ReportDepth(Worker& w) { WriteLine(kDepthLineText + std::to_string(w.search.status.iterationDepth)); }

void ReportSelDepth(Worker& w) { WriteLine(kSelDepthLineText + std::to_string(w.search.status.selectiveDepth)); }

void ReportStatus(Worker& w) {
  SearchStatus& status = w.search.status;
  status.tableUsed = transTable.filled.load(std::memory_order_relaxed);
  status.tableSize = transTable.size;
  const uint64_t nodes = SearchNodes(w);
  status.nodesPerSecond = NodesPerSecond(nodes, status.elapsed);
  std::string text = kStatusText + std::to_string(status.elapsed) + kNodesText + std::to_string(nodes) + kNpsText +
                     std::to_string(status.nodesPerSecond);
  if (status.tableSize > 0) text += kHashFullText + std::to_string(HashFull());
  text += TablebaseHitsText(SearchTablebaseHits(w));
  WriteLine(text);
  if (options.Value(kShowCurrLine) != 0) ReportCurrentLine(w);
}

void ReportLine(Worker& w) {
  const RootDriver& r = w.root;
  // The rank among the best lines; the cleared entry a search starts with
  // has none.
  const int32_t rank = SearchedLines() >= 2 ? r.lineRank : -1;
  WritePvLine(w, r.lineCount - 1, rank, w.search.status.iterationDepth);
}

void ReportLineAtItsDepth(Worker& w) {
  const RootDriver& r = w.root;
  const int32_t index = r.lineCount - 1;
  WritePvLine(w, index, SearchedLines() >= 2 ? 0 : -1, r.lines[static_cast<size_t>(index)].depth);
}

void ReportRankedLines(Worker& w) {
  RootDriver& r = w.root;
  for (int32_t rank = 0; rank < r.rankedCount; ++rank) {
    const int32_t move = r.ranked[rank];
    const int32_t index = r.lineOf[move];
    WritePvLine(w, index, rank, r.lines[static_cast<size_t>(index)].depth);
    r.shownLine[move] = index;
  }
}

void ReportPeriodic(Worker& w) { ReportStatus(w); }

void ReportRefutation(Worker& w) {
  if (!w.IsMain() || options.Value(kShowRefutations) == 0) return;
  PvLine& scratch = ScratchLine(w);
  FillScratchPath(w, scratch, w.search.status.iterationDepth);
  WriteLine(kRefutationText + LineText(w, 0));
}

void ReportBestMove(Worker& w) {
  Position saved;
  CopyPosition(w.pos.search, saved);
  LoadSearchPosition(w.pos, game.position);
  Move& best = w.pos.rootMoves[w.root.order[0]];
  w.pos.currentMove = &best;
  const std::string bestText = MoveText(best);
  const std::string reply = ExpectedReply(w, bestText);
  WriteLine(kBestMoveText + bestText + (reply.empty() ? std::string() : kPonderText + reply));
  LoadSearchPosition(w.pos, saved);
}

void ReportNoBestMove() { WriteLine(kNoBestMoveText); }

}  // namespace tolgar
