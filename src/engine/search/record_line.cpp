#include "engine/search/record_line.h"

#include <algorithm>

#include "engine/game/notation.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/rules/move_id.h"
#include "engine/search/events.h"
#include "engine/search/line_moves.h"
#include "engine/search/root.h"
#include "engine/search/threads.h"
#include "engine/search/tt.h"
#include "engine/worker.h"
#include "lib/mem.h"

namespace tolgar {

namespace {

// Reads the line back from the table's node entries, replaying it from the
// root; answers the number of moves collected. The slot may hold another
// position's entry, or a move entry of the same board with the other side to
// move: a stored move the position does not have, or may not play, ends the
// walk. So does a mate, after which no move is legal.
int32_t WalkTable(Worker& w, PvLine& line) {
  Position saved;
  CopyPosition(w.pos.search, saved);
  LoadSearchPosition(w.pos, w.pos.root[0]);
  GenerateMoves(w.pos, w.gen, w.passes);
  const int32_t first = FindMoveId(w.pos.listStart, w.gen.moveCount, line.moves[0]);
  if (first < 0) {
    LoadSearchPosition(w.pos, saved);
    return 0;
  }
  w.pos.currentMove = w.pos.listStart + first;
  MakeCurrentMove(w.pos);
  int32_t count = 1;
  for (;;) {
    // The side is not switched yet: this is how node entries are keyed.
    const PositionState& st = w.pos.search.st;
    HashEntry entry;
    if (!FindEntry(st.indexKey, st.checkKey, entry) || !IsNodeResult(entry) || entry.move == kNoMoveId) break;
    SwitchSide(w.pos);
    GenerateMoves(w.pos, w.gen, w.passes);
    const int32_t place = FindMoveId(w.pos.listStart, w.gen.moveCount, entry.move);
    if (place < 0) break;
    w.pos.currentMove = w.pos.listStart + place;
    if (!MakeIfLegal(w.pos, w.gen, w.passes)) break;
    line.moves[count++] = entry.move;
    if (count == kPvMoves) break;
  }
  LoadSearchPosition(w.pos, saved);
  return count;
}

// Where the root move stands in the root order; the move count when absent.
int32_t PlaceInOrder(Worker& w, int32_t rootIndex) {
  const RootDriver& r = w.root;
  for (int32_t p = 0; p < r.moveCount; ++p)
    if (r.order[p] == rootIndex) return p;
  return r.moveCount;
}

// A GUI shows a bound line as the engine's score. A fail high below the best
// score already known, often of a low window at the start of an iteration,
// only misleads it; a fail low says something only of the best move, and
// only when it falls below what was shown. Exact lines of the best N always
// show.
bool ShowsSomethingNew(Worker& w, int16_t score, uint8_t bound) {
  const RootDriver& r = w.root;
  if (r.lineRank >= r.multiPv) return false;
  if (bound == kLowerBound) return score > r.shownScore;
  if (bound == kUpperBound) return r.lineRank == 0 && r.shownScore != kNoScore && score < r.shownScore;
  return true;
}

}  // namespace

void RecordLine(Worker& w, uint8_t bound) {
  RootDriver& r = w.root;
  Search& s = w.search;
  int32_t needed = r.lineCount + 1;
  if (GrowToPowerOfTwo(static_cast<int32_t>(r.lines.size()), needed)) r.lines.resize(static_cast<size_t>(needed));
  PvLine& line = r.lines[static_cast<size_t>(r.lineCount)];
  line = PvLine{};
  const LineEntry& reply = s.line[2];
  int32_t count = std::min(kPvMoves, std::max<int32_t>(1, reply.lineEnd));
  line.outcome = reply.outcome;
  line.score = static_cast<int16_t>(-static_cast<int32_t>(reply.alpha));
  line.bound = bound;
  line.depth = s.status.iterationDepth;
  line.selectiveDepth = s.status.selectiveDepth;
  line.time = s.status.elapsed;
  line.nodes = static_cast<uint32_t>(SearchNodes(w));
  line.moves[0] = r.moveIds[s.line[1].chosenMove];
  if (transTable.size > 0) {
    count = WalkTable(w, line);
  } else {
    for (int32_t k = 1; k < count; ++k) line.moves[k] = reply.row[k - 1].id;
  }
  line.moveCount = static_cast<int8_t>(count);
  line.moveCountAgain = static_cast<uint8_t>(count);
  if (line.score >= kMateScore) {
    s.maxPly = MateDistance(line.score) * 2 - 1;
    s.mateMode = 1;
  }
  ++r.lineCount;
  // Clients take the last line written before "bestmove" as the engine's line
  // and score, so a move shows its line only while it stands among the best
  // N, under that rank. A move re-searched after failing low stays below them;
  // a fail-low result itself is only a bound, often of a window that wrapped
  // round, and a re-search follows it when the search can tell more.
  r.lineRank = PlaceInOrder(w, s.line[1].chosenMove);
  r.lineOf[s.line[1].chosenMove] = r.lineCount - 1;
  // Several lines are written together, ranked by score (ShowRankedLines):
  // written one by one, each under its place of the moment, a line kept a
  // rank that a better move later took.
  if (r.multiPv >= 2) return;
  if (ShowsSomethingNew(w, line.score, bound)) {
    r.shownScore = line.score;
    r.shownLine[s.line[1].chosenMove] = r.lineCount - 1;
    RaiseEvent(w, kEventLine);
  }
}

namespace {

bool AnyLineShown(Worker& w) {
  const RootDriver& r = w.root;
  for (int32_t j = 0; j < w.legal.rootMoveCount; ++j)
    if (r.shownLine[j] > 0) return true;
  return false;
}

// The root position's own score, from the side to move's view.
int16_t RootStaticScore(Worker& w) {
  Position saved;
  CopyPosition(w.pos.search, saved);
  LoadSearchPosition(w.pos, game.position);
  GenerateMoves(w.pos, w.gen, w.passes);
  const int16_t score = w.gen.staticScore;
  LoadSearchPosition(w.pos, saved);
  return score;
}

}  // namespace

void ShowLineOfBestMove(Worker& w, bool book) {
  RootDriver& r = w.root;
  if (AnyLineShown(w)) return;
  const int32_t best = r.order[0];
  // A book move, or a search stopped before its first iteration, leaves the
  // store as an earlier search left it.
  const bool known = !book && w.search.status.iterationDepth > 0 && r.lineOf[best] > 0 && r.lineOf[best] < r.lineCount;
  if (r.lineCount < 1) {
    r.lines.assign(1, PvLine{});
    r.lines[0].score = kNoScore;
    r.lineCount = 1;
  }
  PvLine line = known ? r.lines[static_cast<size_t>(r.lineOf[best])] : PvLine{};
  if (!known) {
    line.moves[0] = MoveIdOf(w.pos.rootMoves[best]);
    line.moveCount = 1;
    line.moveCountAgain = 1;
    line.score = book ? kNoScore : RootStaticScore(w);
    line.bound = kExact;
    line.time = w.search.status.elapsed;
    line.nodes = static_cast<uint32_t>(SearchNodes(w));
  }
  // The line is replayed from the root copy, which a search that never
  // started has not taken.
  CopyPosition(game.position, w.pos.root[0]);
  int32_t needed = r.lineCount + 1;
  if (GrowToPowerOfTwo(static_cast<int32_t>(r.lines.size()), needed)) r.lines.resize(static_cast<size_t>(needed));
  r.lines[static_cast<size_t>(r.lineCount)] = line;
  r.shownLine[best] = r.lineCount;
  ++r.lineCount;
  RaiseEvent(w, kEventLineAtItsDepth);
}

void ShowLineOfMovePlayed(Worker& w) {
  RootDriver& r = w.root;
  const int32_t best = r.order[0];
  const int32_t index = r.lineOf[best];
  if (index <= 0 || index >= r.lineCount) return;
  int32_t needed = r.lineCount + 1;
  if (GrowToPowerOfTwo(static_cast<int32_t>(r.lines.size()), needed)) r.lines.resize(static_cast<size_t>(needed));
  r.lines[static_cast<size_t>(r.lineCount)] = r.lines[static_cast<size_t>(index)];
  r.shownLine[best] = r.lineCount;
  ++r.lineCount;
  RaiseEvent(w, kEventLineAtItsDepth);
}

namespace {

// The line last shown for the best move, replayed, which has found its
// moves legal.
bool ExpectedReply(Worker& w, const Move& best, Move& reply) {
  const RootDriver& r = w.root;
  const int32_t entry = r.shownLine[r.order[0]];
  if (entry <= 0 || entry >= r.lineCount) return false;
  LineInfo line;
  ReplayLine(w, r.lines[static_cast<size_t>(entry)], line);
  if (line.moveCount < 2 || MoveText(line.moves[0]) != MoveText(best)) return false;
  reply = line.moves[1];
  return true;
}

}  // namespace

BestMoveInfo BestMoveOf(Worker& w) {
  Position saved;
  CopyPosition(w.pos.search, saved);
  LoadSearchPosition(w.pos, game.position);
  Move& best = w.pos.rootMoves[w.root.order[0]];
  w.pos.currentMove = &best;
  BestMoveInfo info;
  // Copied first: the replay may generate over the root list.
  info.move = best;
  if (w.root.replyKnown) {
    info.hasReply = w.root.reply.piece != kEmpty;
    info.reply = w.root.reply;
  } else {
    info.hasReply = ExpectedReply(w, info.move, info.reply);
  }
  LoadSearchPosition(w.pos, saved);
  return info;
}

}  // namespace tolgar
