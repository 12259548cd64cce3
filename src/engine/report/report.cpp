#include "engine/report/report.h"

#include <cstdint>
#include <string>

#include "engine/console.h"
#include "engine/game/notation.h"
#include "engine/report/score_text.h"
#include "engine/search/events.h"
#include "engine/search/line_info.h"
#include "lib/math.h"
#include "platform/platform.h"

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
constexpr const char* kTbHitsText = " tbhits ";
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
// The protocol's null move: an answer that names no move of any position.
constexpr const char* kNullMoveText = "bestmove 0000";

// The last scored line written at the first rank, the line clients take as
// the engine's view of its move. Written and read by the searching thread.
struct ShownLine {
  bool held = false;
  uint32_t tick = 0;  // system ticks just after it was written
  LineInfo line;
};

ShownLine shownLine;

void KeepShownLine(const LineInfo& line) {
  if (line.score == kNoScore || line.multiPv > 1 || line.moveCount < 1) return;
  shownLine.held = true;
  shownLine.tick = platform::TickCount();
  shownLine.line = line;
}

// From the elapsed milliseconds whenever there is one: a search shorter than
// a second, every move at blitz, showed 0.
uint64_t NodesPerSecond(uint64_t nodes, int64_t elapsed) {
  if (elapsed < 1) return 0;
  return static_cast<uint64_t>(RoundDiv64(static_cast<int64_t>(nodes) * kMillisecondsPerSecond, elapsed));
}

std::string TablebaseHitsText(const LineInfo& info) {
  return info.tablebases ? kTbHitsText + std::to_string(info.tbHits) : std::string();
}

// The line's moves in the form the record asks for.
std::string MovesText(const LineInfo& info) {
  std::string text;
  for (int32_t k = 0; k < info.moveCount && k < kLineInfoMoves; ++k) {
    if (k > 0 && !info.blankAfterEachMove) text += ' ';
    text += MoveText(info.moves[k]);
    if (info.blankAfterEachMove) text += ' ';
  }
  return text;
}

void WriteLineInfo(const LineInfo& line) {
  std::string text = kInfoText;
  if (line.multiPv > 0) text += kMultiPvText + std::to_string(line.multiPv);
  text += kDepthText + std::to_string(line.depth);
  text += kSelDepthText + std::to_string(line.selectiveDepth);
  text += kTimeText + std::to_string(line.time);
  text += kNodesText + std::to_string(line.nodes);
  text += kNpsText + std::to_string(NodesPerSecond(line.nodes, line.time));
  text += TablebaseHitsText(line);
  const std::string score = ScoreText(line.score, line.bound);
  if (!score.empty()) text += kScoreText + score;
  if (line.moveCount > 0) text += kPvText + MovesText(line);
  WriteLine(text);
  KeepShownLine(line);
}

void WriteCurrentMove(const LineInfo& info) {
  // Between root moves there is no current move, and the protocol has no
  // word for none.
  if (info.moveNumber < 1) return;
  WriteLine(kCurrentMoveText + MoveText(info.currentMove) + kMoveNumberText + std::to_string(info.moveNumber));
}

void WriteDepth(const LineInfo& info) { WriteLine(kDepthLineText + std::to_string(info.depth)); }

void WriteSelDepth(const LineInfo& info) { WriteLine(kSelDepthLineText + std::to_string(info.selectiveDepth)); }

void WriteStatus(const LineInfo& info) {
  std::string text = kStatusText + std::to_string(info.time) + kNodesText + std::to_string(info.nodes) + kNpsText +
                     std::to_string(NodesPerSecond(info.nodes, info.time));
  if (info.hashFull >= 0) text += kHashFullText + std::to_string(info.hashFull);
  text += TablebaseHitsText(info);
  WriteLine(text);
}

// Appended rather than joined by +: GCC 12's link-time optimiser took the
// joined form for a copy of unbounded length and warned of it.
void WriteMovesLine(const char* head, const LineInfo& info) {
  std::string text = head;
  text += MovesText(info);
  WriteLine(text);
}

void WriteCurrentLine(const LineInfo& info) { WriteMovesLine(kCurrentLineText, info); }

void WriteRefutation(const LineInfo& info) { WriteMovesLine(kRefutationText, info); }

}  // namespace

void InstallReportHandlers() {
  EventHandler* handlers = searchEvents.handlers;
  handlers[kEventCurrentMove] = WriteCurrentMove;
  handlers[kEventDepth] = WriteDepth;
  handlers[kEventSecond] = WriteStatus;
  handlers[kEventSelDepth] = WriteSelDepth;
  handlers[kEventStatus] = WriteStatus;
  handlers[kEventRankedLines] = WriteLineInfo;
  handlers[kEventRefutation] = WriteRefutation;
  handlers[kEventLineAtItsDepth] = WriteLineInfo;
  handlers[kEventLine] = WriteLineInfo;
  handlers[kEventCurrentLine] = WriteCurrentLine;
  searchEvents.lineInfo = WriteLineInfo;
}

void ReportBestMove(const BestMoveInfo& best) {
  const std::string reply = best.hasReply ? kPonderText + MoveText(best.reply) : std::string();
  WriteLine(kBestMoveText + MoveText(best.move) + reply);
}

void ReportNoBestMove() { WriteLine(kNoBestMoveText); }

void ReportNullMove() { WriteLine(kNullMoveText); }

void ForgetShownLine() { shownLine.held = false; }

void RepeatLineOfMove(const Move& move, const LineInfo& now, uint32_t sinceTick) {
  if (!shownLine.held || MoveText(shownLine.line.moves[0]) != MoveText(move)) return;
  // Within the same tick it may have come either side: once more is harmless.
  if (static_cast<int32_t>(shownLine.tick - sinceTick) > 0) return;
  LineInfo line = shownLine.line;
  line.time = now.time;
  line.nodes = now.nodes;
  line.tbHits = now.tbHits;
  WriteLineInfo(line);
}

}  // namespace tolgar
