// Probing the Syzygy tables: the root's move ranking and the search's WDL
// probes. Loading them is tablebase_files.cpp.
#include "engine/search/tablebase.h"

#ifdef TOLGAR_SYZYGY

#include <tbprobe.h>

#include <algorithm>
#include <atomic>

#include "engine/console.h"
#include "engine/game/board.h"
#include "engine/rules/bitboards.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

using bitboards::Squares;

// The position in the library's terms: sets of the 8 x 8 board, bit
// 8 * rank + file, rank 0 being side 0's (White's) first rank.
struct TableBoards {
  Squares side[2] = {};
  Squares kind[kChessKinds + 1] = {};  // both sides; kind 0 unused
};

// The library's promotion codes by promoted kind (knight 2 .. queen 5).
constexpr unsigned kPromotes[kChessKinds + 1] = {TB_PROMOTES_NONE,
                                                 TB_PROMOTES_NONE,
                                                 TB_PROMOTES_KNIGHT,
                                                 TB_PROMOTES_BISHOP,
                                                 TB_PROMOTES_ROOK,
                                                 TB_PROMOTES_QUEEN,
                                                 TB_PROMOTES_NONE};
// The 50-move rule draws once this many plies pass without a zeroing move;
// the rule cares only whether the clock is past them.
constexpr int32_t kFiftyMovePlies = 100;
constexpr int32_t kLargestClock = 1000;
// The tables store some DTZ values one ply off. A win the search may steer
// as it likes keeps this margin below the rule; within it, only the moves
// the tables find fastest are kept.
constexpr int32_t kDtzMargin = 4;
// Result bands of a root move: its WDL value (0 loss .. 4 win) in steps of
// this, then the distance to zeroing within them.
constexpr int32_t kWdlStep = 100000;
constexpr int32_t kDistanceBase = kWdlStep / 2;
constexpr uint8_t kTopRootKey = 255;

bool StandardChess(const Worker& w) {
  constexpr int kStandardWidth = 8;
  const TGameOpt& o = game.opt;
  return board.width == kStandardWidth && board.height == kStandardWidth && board.captureMode == 1 &&
         !o.kingsNotRoyal && o.promotionAllowed && !o.dropsAllowed && !o.goalReversed && !o.capturesCompulsory &&
         !w.gen.generalOnly;
}

bool AnyCastling(const PositionState& st) {
  return st.castling[0] || st.castling[1] || st.castling[2] || st.castling[3];
}

// False when the board holds anything but chess pieces.
bool BoardsOf(const Position& position, TableBoards& b) {
  for (int sq = 0; sq < bitboards::kSquares; ++sq) {
    const PieceCode code = position.board[bitboards::Cell(sq)];
    if (code == kEmpty) continue;
    const int kind = code < 0 ? -code : code;
    if (kind > kChessKinds) return false;
    b.side[code < 0 ? 1 : 0] |= bitboards::Bit(sq);
    b.kind[kind] |= bitboards::Bit(sq);
  }
  return true;
}

unsigned EnPassantSquare(const PositionState& st) {
  return st.epSquare != 0 ? static_cast<unsigned>(bitboards::SquareOfCell(st.epSquare)) : 0;
}

void CountHits(Worker& w, uint64_t count) {
  w.tbHits.store(w.tbHits.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
}

// The root probe's result for a root move; TB_RESULT_FAILED when it has none.
unsigned ResultOf(const Move& move, const unsigned* results) {
  const unsigned from = static_cast<unsigned>(bitboards::SquareOfCell(move.from));
  const unsigned to = static_cast<unsigned>(bitboards::SquareOfCell(move.to));
  const unsigned promotes = move.type > kOrdinary && move.type <= kChessKinds ? kPromotes[move.type] : TB_PROMOTES_NONE;
  for (const unsigned* r = results; *r != TB_RESULT_FAILED; ++r)
    if (TB_GET_FROM(*r) == from && TB_GET_TO(*r) == to && TB_GET_PROMOTES(*r) == promotes) return *r;
  return TB_RESULT_FAILED;
}

// A root move's result at the game's halfmove clock. The probe is made
// without the clock (the library's own reckoning with it trusts the DTZ to
// the ply, which the tables round), so the 50-move rule is applied here: a
// win whose zeroing move comes after the 100th ply is a draw, and so is
// such a loss.
struct RootResult {
  int32_t wdl = TB_DRAW;
  int32_t dtz = 0;
};

RootResult ResultAtClock(unsigned result, bool rule50, int32_t clock) {
  RootResult r;
  r.wdl = static_cast<int32_t>(TB_GET_WDL(result));
  r.dtz = static_cast<int32_t>(TB_GET_DTZ(result));
  const bool late = r.dtz + clock > kFiftyMovePlies;
  if (rule50 && r.wdl == TB_WIN && late) r.wdl = TB_CURSED_WIN;
  if (rule50 && r.wdl == TB_LOSS && late) r.wdl = TB_BLESSED_LOSS;
  if (!rule50 && r.wdl == TB_CURSED_WIN) r.wdl = TB_WIN;
  if (!rule50 && r.wdl == TB_BLESSED_LOSS) r.wdl = TB_LOSS;
  return r;
}

// Higher is better: the result, then the fewest plies to a zeroing move for
// a win and the most for a loss.
int32_t RankOf(const RootResult& r) {
  const int32_t distance = r.wdl > TB_DRAW ? -r.dtz : (r.wdl < TB_DRAW ? r.dtz : 0);
  return r.wdl * kWdlStep + kDistanceBase + distance;
}

// Which root moves of the best band the search may choose from. A loss: only
// the longest. A win under the 50-move rule: those that leave a margin for
// the tables' rounding of the DTZ, and when none does, only the fastest, which
// then convert whenever the win can still be had in time. Anything else:
// every move of the band.
bool Kept(const RootResult& r, int32_t rank, int32_t best, bool fastestOnly, bool rule50, int32_t clock) {
  if (rank / kWdlStep != best / kWdlStep) return false;
  if (r.wdl == TB_LOSS || fastestOnly) return rank == best;
  if (r.wdl == TB_WIN && rule50) return r.dtz + clock <= kFiftyMovePlies - kDtzMargin;
  return true;
}

TableResult ResultOfWdl(int32_t wdl) {
  if (wdl == TB_WIN) return TableResult::kWin;
  if (wdl == TB_LOSS) return TableResult::kLoss;
  return TableResult::kDraw;
}

// What the lines show for the kept root moves, in the order kept.
void NoteRootScores(const Worker& w, const RootResult* results, const int32_t* kept, int32_t keptCount) {
  Tablebases& t = tablebases;
  for (int32_t i = 0; i < keptCount; ++i) {
    const RootResult& r = results[kept[i]];
    t.rootScores[i] = RootTableScore(ResultOfWdl(r.wdl), r.dtz, w.params.drawScore);
    t.rootMoves[i] = MoveIdOf(w.pos.rootMoves[kept[i]]);
  }
  t.rootCount = keptCount;
}

// Keeps the root moves the tables allow (Kept), best first; the search then
// chooses among them. Their ordering keys are replaced by that order, which
// the root order follows.
void KeepBestRootMoves(Worker& w, const RootResult* results, int32_t clock) {
  const bool rule50 = tablebases.rule50;
  const int32_t count = w.legal.rootMoveCount;
  int32_t rank[kRootMoveCapacity];
  for (int32_t j = 0; j < count; ++j) rank[j] = RankOf(results[j]);
  const int32_t bestIndex = static_cast<int32_t>(std::max_element(rank, rank + count) - rank);
  const int32_t best = rank[bestIndex];
  const RootResult& top = results[bestIndex];
  const bool fastestOnly = rule50 && top.wdl == TB_WIN && top.dtz + clock > kFiftyMovePlies - kDtzMargin;
  int32_t kept[kRootMoveCapacity];
  int32_t keptCount = 0;
  for (int32_t j = 0; j < count; ++j)
    if (Kept(results[j], rank[j], best, fastestOnly, rule50, clock)) kept[keptCount++] = j;
  std::stable_sort(kept, kept + keptCount, [&](int32_t a, int32_t b) { return rank[a] > rank[b]; });
  NoteRootScores(w, results, kept, keptCount);
  Move moves[kRootMoveCapacity];
  uint16_t generated[kRootMoveCapacity];
  uint16_t weights[kRootMoveCapacity];
  for (int32_t i = 0; i < keptCount; ++i) {
    moves[i] = w.pos.rootMoves[kept[i]];
    moves[i].key = static_cast<uint8_t>(std::max(0, kTopRootKey - i));
    generated[i] = w.legal.generatedIndex[kept[i]];
    weights[i] = w.legal.bookWeight[kept[i]];
  }
  std::copy(moves, moves + keptCount, w.pos.rootMoves);
  std::copy(generated, generated + keptCount, w.legal.generatedIndex);
  std::copy(weights, weights + keptCount, w.legal.bookWeight);
  InfoString("Tables keep " + std::to_string(keptCount) + " of " + std::to_string(count) + " root moves");
  w.legal.rootMoveCount = keptCount;
  w.gen.moveCount = keptCount;
}

// The root probe reads the DTZ tables: only the main thread calls it, once
// a search, before the helpers start (the library's rule).
void RankRoot(Worker& w, const TableBoards& b) {
  const Tablebases& t = tablebases;
  const PositionState& st = game.position.st;
  unsigned results[TB_MAX_MOVES];
  const unsigned root = tb_probe_root(b.side[0],
                                      b.side[1],
                                      b.kind[kKing],
                                      b.kind[kQueen],
                                      b.kind[kRook],
                                      b.kind[kBishop],
                                      b.kind[kKnight],
                                      b.kind[kPawn],
                                      0,
                                      0,
                                      EnPassantSquare(st),
                                      st.side == 0,
                                      results);
  if (root == TB_RESULT_FAILED || root == TB_RESULT_CHECKMATE || root == TB_RESULT_STALEMATE) return;
  const int32_t clock = std::clamp(st.halfmoveClock, 0, kLargestClock);
  const int32_t count = w.legal.rootMoveCount;
  RootResult atClock[kRootMoveCapacity];
  for (int32_t j = 0; j < count; ++j) {
    const unsigned result = ResultOf(w.pos.rootMoves[j], results);
    if (result == TB_RESULT_FAILED) return;
    atClock[j] = ResultAtClock(result, t.rule50, clock);
  }
  CountHits(w, static_cast<uint64_t>(count));
  KeepBestRootMoves(w, atClock, clock);
}

}  // namespace

void RankRootMovesByTables(Worker& w) {
  Tablebases& t = tablebases;
  t.searchPieces = 0;
  t.rootCount = 0;
  if (t.largest == 0 || !StandardChess(w)) return;
  const SearchParams& params = w.params;
  t.searchPieces = std::min(params.tablePieces, t.largest);
  t.probeDepth = params.tableDepth * kPlyUnits;
  t.rule50 = params.tableRule50;
  TableBoards b;
  if (t.searchPieces == 0 || AnyCastling(game.position.st) || !BoardsOf(game.position, b)) return;
  if (bitboards::Count(b.side[0] | b.side[1]) > t.searchPieces) return;
  RankRoot(w, b);
}

bool ProbeAfterMove(Worker& w, const Move& move, int32_t depth, TableResult& result) {
  const Tablebases& t = tablebases;
  if (move.captured == kEmpty && move.piece != kPawn && move.piece != -kPawn) return false;
  if (depth < t.probeDepth) return false;
  // The generation of the child has just read its pieces into these sets.
  const generation::PieceSets& s = w.passes.sets;
  if (s.foreign != 0 || bitboards::Count(s.side[0] | s.side[1]) > t.searchPieces) return false;
  const PositionState& st = w.pos.search.st;
  if (AnyCastling(st)) return false;
  auto both = [&](int kind) { return s.kind[0][kind] | s.kind[1][kind]; };
  // A capture or a pawn move has just set the halfmove clock to zero.
  const unsigned wdl = tb_probe_wdl(s.side[0],
                                    s.side[1],
                                    both(kKing),
                                    both(kQueen),
                                    both(kRook),
                                    both(kBishop),
                                    both(kKnight),
                                    both(kPawn),
                                    0,
                                    0,
                                    EnPassantSquare(st),
                                    st.side == 0);
  if (wdl == TB_RESULT_FAILED) return false;
  CountHits(w, 1);
  if (wdl == TB_WIN || (wdl == TB_CURSED_WIN && !t.rule50))
    result = TableResult::kWin;
  else if (wdl == TB_LOSS || (wdl == TB_BLESSED_LOSS && !t.rule50))
    result = TableResult::kLoss;
  else
    result = TableResult::kDraw;
  return true;
}

}  // namespace tolgar

#else

namespace tolgar {

void RankRootMovesByTables(Worker&) {}

bool ProbeAfterMove(Worker&, const Move&, int32_t, TableResult&) { return false; }

}  // namespace tolgar

#endif
