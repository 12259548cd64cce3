#include "engine/search/events.h"

#include <algorithm>

#include "engine/rules/move_id.h"
#include "engine/search/line_info.h"
#include "engine/search/line_moves.h"
#include "engine/search/root.h"
#include "engine/search/tablebase.h"
#include "engine/search/threads.h"
#include "engine/search/time.h"
#include "engine/search/tt.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

constexpr uint32_t kEventCodeMask = kEventTableSize - 1;
static_assert((kEventTableSize & kEventCodeMask) == 0 && kEventCount <= kEventTableSize,
              "the table holds every event, and its size is a power of two");

bool TablesLoaded() { return tablebases.largest != 0; }

// A root the tables know shows their result rather than the evaluation: a
// GUI showed "+5" for a forced win and "+1" for a proven draw. A mate the
// search has proved says more, and stays. `first` names the line's first
// move, which the tables' root moves are kept under.
void ShowTableResult(LineInfo& info, MoveId first) {
  const Tablebases& t = tablebases;
  if (t.rootCount == 0 || info.moveCount < 1 || info.score == kNoScore) return;
  if (info.score >= kMateScore || info.score <= -kMateScore) return;
  for (int32_t i = 0; i < t.rootCount; ++i) {
    if (t.rootMoves[i] != first) continue;
    info.score = t.rootScores[i];
    info.bound = kExact;
    return;
  }
}

// What every record carries: the search's status of the moment.
void FillStatus(const Worker& w, LineInfo& info) {
  const SearchStatus& status = w.search.status;
  info.depth = status.iterationDepth;
  info.selectiveDepth = status.selectiveDepth;
  info.time = status.elapsed;
  info.nodes = SearchNodes(w);
  info.tbHits = SearchTablebaseHits(w);
  info.tablebases = TablesLoaded();
  info.hashFull = transTable.size > 0 ? static_cast<int32_t>(HashFull()) : -1;
  info.score = status.rootMoveScore;
  info.bound = status.bound;
  info.currentMove = status.move[0];
  info.moveNumber = status.moveNumber[0] + 1;
}

// Line `index` of the store, under its rank among the best lines (none when
// below 0), at `depth`; nothing when the store has no such line. Time and
// nodes are those of the moment of writing, as in the status line: a line
// written again later, or after others found later, would otherwise take a
// GUI's clock and node count back.
void TellStoredLine(Worker& w, EventHandler handler, int32_t index, int32_t rank, int32_t depth) {
  if (index < 0 || index >= w.root.lineCount) return;
  const PvLine& line = w.root.lines[static_cast<size_t>(index)];
  LineInfo info;
  FillStatus(w, info);
  info.multiPv = rank >= 0 ? rank + 1 : 0;
  info.depth = depth;
  info.selectiveDepth = line.selectiveDepth;
  info.score = line.score;
  info.bound = line.bound;
  info.blankAfterEachMove = true;
  ReplayLine(w, line, info);
  ShowTableResult(info, line.moves[0]);
  handler(info);
}

// The root move being searched and the chosen moves of plies 2 to last: the
// line the search is on.
void TellPath(Worker& w, EventHandler handler, int32_t last) {
  const Search& s = w.search;
  PvLine path{};
  const int32_t count = std::min(last, kPvMoves);
  path.moveCount = static_cast<int8_t>(std::max(count, 0));
  if (count >= 1) {
    const int32_t rootIndex = s.line[1].chosenMove;
    path.moves[0] = rootIndex >= 0 && rootIndex < kRootMoveCapacity ? w.root.moveIds[rootIndex] : kNoMoveId;
    for (int32_t k = 1; k < count; ++k) path.moves[k] = TriedMoveId(s.line[k + 1]);
  }
  LineInfo info;
  FillStatus(w, info);
  info.blankAfterEachMove = true;
  ReplayLine(w, path, info);
  handler(info);
}

// With several lines asked for: the newest line of each of the ranked root
// moves (RootDriver::ranked), each with its rank, at its own depth.
void TellRankedLines(Worker& w, EventHandler handler) {
  const RootDriver& r = w.root;
  for (int32_t rank = 0; rank < r.rankedCount; ++rank) {
    const int32_t index = r.lineOf[r.ranked[rank]];
    TellStoredLine(w, handler, index, rank, r.lines[static_cast<size_t>(index)].depth);
  }
}

void Tell(Worker& w, uint32_t event, EventHandler handler) {
  const RootDriver& r = w.root;
  // The rank among the best lines, when several are asked for.
  const bool ranks = w.params.lines >= 2;
  switch (event) {
    case kEventLine:
      // The cleared entry a search starts with has no rank.
      TellStoredLine(w, handler, r.lineCount - 1, ranks ? r.lineRank : -1, w.search.status.iterationDepth);
      return;
    case kEventLineAtItsDepth:
      if (r.lineCount >= 1)
        TellStoredLine(w,
                       handler,
                       r.lineCount - 1,
                       ranks ? 0 : -1,
                       r.lines[static_cast<size_t>(r.lineCount - 1)].depth);
      return;
    case kEventRankedLines:
      TellRankedLines(w, handler);
      return;
    case kEventRefutation:
      if (w.params.showRefutations) TellPath(w, handler, w.search.status.iterationDepth);
      return;
    case kEventCurrentLine:
      TellPath(w, handler, w.search.ply - 1);
      return;
    default: {
      LineInfo info;
      FillStatus(w, info);
      handler(info);
    }
  }
}

}  // namespace

SearchEvents searchEvents;

void RaiseEvent(Worker& w, uint32_t code) {
  if (!w.IsMain()) return;
  const uint32_t event = code & kEventCodeMask;
  const EventHandler handler = searchEvents.handlers[event];
  if (handler == nullptr) return;
  Tell(w, event, handler);
  if ((event == kEventStatus || event == kEventSecond) && w.params.showCurrentLine) RaiseEvent(w, kEventCurrentLine);
}

void RaiseLineInfo(const Worker& w, const LineInfo& line, MoveId first) {
  if (!w.IsMain() || searchEvents.lineInfo == nullptr) return;
  LineInfo shown = line;
  shown.tablebases = TablesLoaded();
  ShowTableResult(shown, first);
  searchEvents.lineInfo(shown);
}

LineInfo LineStatusNow(Worker& w) {
  RefreshClock();
  LineInfo info;
  FillStatus(w, info);
  info.time = timeManager.currentTime - w.search.searchStart;
  return info;
}

}  // namespace tolgar
