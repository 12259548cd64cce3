#include "engine/search/ranked_lines.h"

#include <algorithm>

#include "engine/search/events.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

// Early iterations end within milliseconds: while the search is younger than
// this, their lines are written once each, when the iteration ends.
constexpr uint32_t kStreamAfter = 1000;
// Then a changed block waits this long after the last one, so that a GUI is
// not flooded while the best moves trade places...
constexpr uint32_t kBlockInterval = 500;
// ...and an unchanged one is written again, freshly stamped, after this: a
// long iteration in which no move reaches the best N would otherwise leave
// the GUI's lines and clock standing still.
constexpr uint32_t kBlockRefresh = 1000;

// A line of this iteration, or one the last iteration ended with whose move
// this one has not searched yet: that keeps its depth and score. A move
// searched without its result taken (it failed low outside the best N) has a
// line older than what the search knows of it; a move that was pushed out of
// the best N in an earlier iteration is not shown again from that line.
bool LineIsCurrent(const RootDriver& r, int32_t rootIndex, uint8_t depth) {
  const int32_t index = r.lineOf[rootIndex];
  if (index <= 0 || index >= r.lineCount) return false;
  const PvLine& line = r.lines[static_cast<size_t>(index)];
  if (line.depth != r.depth[rootIndex] || line.score != r.score[rootIndex]) return false;
  return line.depth == depth || r.carried[rootIndex];
}

int16_t LineScore(const RootDriver& r, int32_t rootIndex) {
  return r.lines[static_cast<size_t>(r.lineOf[rootIndex])].score;
}

// Falling score, whatever the depth of the line; equal scores keep their
// place in the root order, so that at the end of an iteration the ranks are
// the root order's.
void RankLines(Worker& w) {
  RootDriver& r = w.root;
  const uint8_t depth = w.search.status.iterationDepth;
  const int32_t wanted = std::min(r.multiPv, r.moveCount);
  int32_t count = 0;
  for (int32_t p = 0; p < r.moveCount; ++p) {
    const int32_t move = r.order[p];
    if (!LineIsCurrent(r, move, depth)) continue;
    const int16_t score = LineScore(r, move);
    int32_t place = count;
    while (place > 0 && score > LineScore(r, r.ranked[place - 1])) --place;
    if (place >= wanted) continue;
    for (int32_t i = std::min(count, wanted - 1); i > place; --i) r.ranked[i] = r.ranked[i - 1];
    r.ranked[place] = move;
    count = std::min(count + 1, wanted);
  }
  r.rankedCount = count;
}

// A move entered the best N, or one of them has a new line.
bool RankingChanged(const RootDriver& r) {
  if (r.rankedCount != r.rankShownCount) return true;
  for (int32_t rank = 0; rank < r.rankedCount; ++rank)
    if (r.lineOf[r.ranked[rank]] != r.rankShown[rank]) return true;
  return false;
}

void WriteBlock(Worker& w) {
  RootDriver& r = w.root;
  RaiseEvent(w, kEventRankedLines);
  for (int32_t rank = 0; rank < r.rankedCount; ++rank) {
    const int32_t move = r.ranked[rank];
    r.rankShown[rank] = r.lineOf[move];
    r.shownLine[move] = r.lineOf[move];
  }
  r.rankShownCount = r.rankedCount;
  r.rankShownAt = w.search.status.elapsed;
}

// A poll comes at a node's entry, between generations. Replaying the lines
// generates behind the lists in use, which needs room for one list, and
// overwrites the standard passes' pieces, which the node still reads when it
// guards its king: those are kept. The generator's outputs the node took
// into its input before.
void WriteBlockWithinSearch(Worker& w) {
  const int64_t room = (w.pos.stack + kMoveStackCapacity) - w.pos.listStart;
  if (room < kRootMoveCapacity) return;  // a later poll, nearer the root, writes it
  const generation::StandardPassState pieces = w.passes;
  WriteBlock(w);
  w.passes = pieces;
}

}  // namespace

void ShowRankedLines(Worker& w, RankedMoment when) {
  RootDriver& r = w.root;
  if (!w.IsMain() || r.multiPv < 2) return;
  if (when == RankedMoment::kSearchEnd) {
    RankLines(w);
    if (RankingChanged(r)) WriteBlock(w);
    return;
  }
  const uint32_t elapsed = w.search.status.elapsed;
  const bool streaming = elapsed >= kStreamAfter;
  if (!streaming && when == RankedMoment::kDuringIteration) return;
  const uint32_t since = elapsed - r.rankShownAt;
  if (streaming && since < kBlockInterval) return;
  RankLines(w);
  const bool refresh = streaming && since >= kBlockRefresh && r.rankedCount > 0;
  if (!refresh && !RankingChanged(r)) return;
  if (when == RankedMoment::kDuringIteration)
    WriteBlockWithinSearch(w);
  else
    WriteBlock(w);
}

void CarryRankedLines(Worker& w) {
  RootDriver& r = w.root;
  if (!w.IsMain() || r.multiPv < 2) return;
  for (int32_t p = 0; p < r.moveCount; ++p) r.carried[r.order[p]] = p < r.multiPv;
}

void PlayFirstRankedMove(Worker& w) {
  RootDriver& r = w.root;
  if (r.multiPv < 2 || r.rankedCount == 0) return;
  int32_t* first = std::find(r.order, r.order + r.moveCount, r.ranked[0]);
  if (first != r.order + r.moveCount) std::rotate(r.order, first, first + 1);
}

}  // namespace tolgar
