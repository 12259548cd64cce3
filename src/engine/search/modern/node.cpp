#include "engine/search/modern/node.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/rules/draw.h"
#include "engine/rules/generator.h"
#include "engine/rules/make.h"
#include "engine/rules/pass_state.h"
#include "engine/search/leaves.h"
#include "engine/search/modern/draw.h"
#include "engine/search/modern/history.h"
#include "engine/search/modern/picker.h"
#include "engine/search/modern/see.h"
#include "engine/search/modern/steps.h"
#include "engine/search/modern/stop.h"
#include "engine/search/modern/table.h"
#include "engine/search/root.h"
#include "engine/search/tablebase.h"
#include "engine/search/tt.h"
#include "engine/worker.h"

namespace tolgar::modern {

namespace {

// 1. Reverse futility: a static score this far above beta per ply left
// stands. 2. Futility: a quiet move that cannot bring the score up to alpha
// with this margin is not tried. 3. Move-count pruning: after this many
// quiet moves at low depth the rest are not tried.
constexpr int32_t kReverseFutilityDepth = 8;
constexpr int32_t kReverseFutilityMargin = 80;
constexpr int32_t kFutilityDepth = 6;
constexpr int32_t kFutilityBase = 100;
constexpr int32_t kFutilityPerPly = 90;
constexpr int32_t kMoveCountDepth = 8;
// Exchange pruning at a depth of at most this.
constexpr int32_t kExchangeDepth = 6;
constexpr int32_t kNoisyExchangeMargin = 100;
constexpr int32_t kQuietExchangeMargin = 30;
// Null move: R = 3 + depth / 4 + margin over beta / 200, at most 3 more.
constexpr int32_t kNullBase = 3;
constexpr int32_t kNullDepthDivisor = 4;
constexpr int32_t kNullMarginDivisor = 200;
// Quiescence's delta pruning: a capture that even with this margin cannot
// reach alpha is not tried.
constexpr int32_t kDeltaMargin = 200;
// A late move's reduction falls by one for each this much of its history
// (and continuation histories: three tables, so a larger step).
constexpr int32_t kHistoryReductionStep = Has(kStepContinuation) ? 16384 : 8192;
// Singular extension from this depth, with an entry at most this much
// shallower; the other moves are searched against the entry's score less
// this margin per ply.
constexpr int32_t kSingularDepth = 7;
constexpr int32_t kSingularEntrySlack = 3;
constexpr int32_t kSingularMargin = 2;

int32_t reductions[64][64];

inline State& StateOf(Worker& w) { return *w.modern; }

void CountNode(Worker& w) {
  SearchStatus& status = w.search.status;
  ++status.nodes;
  w.nodes.store(status.nodes, std::memory_order_relaxed);
}

bool HasNonPawnMaterial(const Worker& w, int side) {
  const generation::PieceSets& s = w.passes.sets;
  return (s.kind[side][kKnight] | s.kind[side][kBishop] | s.kind[side][kRook] | s.kind[side][kQueen]) != 0;
}

// The node's static score and check, from a generation that leaves its list
// for CompleteNode: many nodes end on their score alone (stand pat, reverse
// futility). False when the move stack has no room for a list, and then
// only the static score is known.
bool GenerateNode(Worker& w, Ply& node) {
  const int32_t used = static_cast<int32_t>(w.pos.listStart - w.pos.stack);
  if (kMoveStackCapacity - used < kListRoom) {
    node.gen.storeFlag = false;
    GenerateMoves(w.pos, node.gen, w.passes);
    node.gen.storeFlag = true;
    return false;
  }
  GenerateSummary(w.pos, node.gen, w.passes);
  return true;
}

// Writes the list GenerateNode left; before any other generation, whose
// pieces would no longer be this node's.
inline void CompleteNode(Worker& w, Ply& node) { CompleteMoves(w.pos.search, node.gen, w.passes); }

// Whether the move just made checks the side now to move; a position only
// a generation could tell about counts as a check.
bool GivesCheck(Worker& w, const Ply& node) {
  return InCheckWithoutGenerating(w.pos.search, node.gen, w.passes, w.pos.search.st.side) != 0;
}

void UpdatePv(Ply& node, const Ply& child, const Move& move) {
  node.pv[0] = move;
  const int32_t n = std::min(child.pvLength, kMaxPly - 1);
  std::memcpy(node.pv + 1, child.pv, sizeof(Move) * static_cast<size_t>(n));
  node.pvLength = n + 1;
}

PickerInput PickerFor(Worker& w, int32_t ply, Move* list, int32_t count, MoveId tableMove, bool noisyOnly) {
  State& st = StateOf(w);
  Ply& node = st.ply[ply];
  PickerInput in;
  in.position = &w.pos.search;
  in.list = list;
  in.count = count;
  in.slots = node.slots;
  in.tableMove = tableMove;
  in.killers[0] = node.killers[0];
  in.killers[1] = node.killers[1];
  if (const MoveId* counter = CounterAfter(st, ply - 1)) in.counter = *counter;
  in.history = st.history[w.pos.search.st.side];
  in.continuation[0] = ContinuationAfter(st, ply - 1);
  in.continuation[1] = ContinuationAfter(st, ply - 2);
  in.noisyOnly = noisyOnly;
  return in;
}

// The table's verdict for a node not on the main line: its score when the
// entry is deep enough and its bound settles the window.
bool TableCuts(const TableHit& hit, int32_t depth, int32_t alpha, int32_t beta) {
  if (!hit.found || hit.depth < depth || hit.score == kNoValue) return false;
  if (hit.bound == kBoundExact) return true;
  if (hit.bound == kBoundLower) return hit.score >= beta;
  return hit.bound == kBoundUpper && hit.score <= alpha;
}

void EnterNode(Worker& w, int32_t ply) {
  State& st = StateOf(w);
  Ply& node = st.ply[ply];
  node.indexKey = w.pos.search.st.indexKey;
  node.checkKey = w.pos.search.st.checkKey;
  node.pvLength = 0;
  st.ply[ply + 1].killers[0] = st.ply[ply + 1].killers[1] = kNoMoveId;
  if (ply > st.selectiveDepth) st.selectiveDepth = ply;
  CountNode(w);
}

}  // namespace

void InitReductions() {
  for (int d = 0; d < 64; ++d)
    for (int m = 0; m < 64; ++m)
      reductions[d][m] = d == 0 || m == 0 ? 0 : static_cast<int32_t>(0.75 + std::log(d) * std::log(m) / 2.25);
}

void MakeSearchMove(Worker& w, int32_t ply, const Move& move) {
  Ply& node = StateOf(w).ply[ply];
  node.move = move;
  if (move.piece == kEmpty)
    MakeNullMove(w.pos.search, node.undo);
  else
    MakeMove(w.pos.search, move, node.undo);
  // The child probes the table first: its line is loaded while the move is
  // checked for legality and the child is entered.
  if (Has(kStepTableMove)) PrefetchEntry(w.pos.search.st.indexKey);
  // Making a move hands the position to the other side but leaves the
  // board's direction table, which belongs to the side to move.
}

void UnmakeSearchMove(Worker& w, int32_t ply) {
  Ply& node = StateOf(w).ply[ply];
  if (node.move.piece == kEmpty)
    UnmakeNullMove(w.pos.search, node.undo);
  else
    UnmakeMove(w.pos.search, node.move, node.undo);
}

bool MoveLeftKingAttacked(Worker& w, int32_t ply, const Move& move) {
  State& st = StateOf(w);
  Ply& node = st.ply[ply];
  const bool kingMove = move.piece == kKing || move.piece == -kKing;
  // A king's step is read off the board: the guard trusts the generator's
  // safe squares, which a king stepping back along a checking line defeats.
  if (kingMove) return KingLeftAttacked(w.pos.search, node.gen, w.passes);
  return KingLeftAttacked(w.pos.search, node.gen, w.passes, node.guard, move);
}

int32_t Quiescence(Worker& w, int32_t alpha, int32_t beta, int32_t ply, NodeKind kind) {
  State& st = StateOf(w);
  if (st.stopped) return 0;
  Ply& node = st.ply[ply];
  EnterNode(w, ply);
  if (ShouldStop(w)) return 0;
  if (IsDraw(w, ply)) return DrawValue(st.settings, ply);

  // 1. The table: a bound that settles the window ends a node off the main line.
  const PositionState& ps = w.pos.search.st;
  const TableHit hit = Has(kStepTableMove) ? ProbeEntry(ps.indexKey, ps.checkKey, ply) : TableHit{};
  if (kind == NodeKind::kNonPv && TableCuts(hit, -1, alpha, beta)) return hit.score;

  // 2. The node's own generation: its static score and its moves.
  Move* const list = w.pos.listStart;
  if (!GenerateNode(w, node) || ply >= kMaxPly - 1) return node.gen.staticScore;
  const Generator& g = node.gen;
  const int side = ps.side;
  const bool inCheck = g.inCheck[side];
  if (!inCheck && DrawnMaterial(w, g)) return DrawValue(st.settings, ply);

  // 3. Stand pat: out of check the side to move may decline every capture.
  const int32_t eval = g.staticScore;
  int32_t best = -kInfinite;
  if (!inCheck) {
    if (eval >= beta) return eval;
    alpha = std::max(alpha, eval);
    best = eval;
  }

  // 4. Captures and promotions, or every move in check.
  CompleteNode(w, node);
  const int32_t count = g.moveCount;
  w.pos.listStart = list + count;
  node.guard = GuardKing(w.pos.search, node.gen, w.passes, side);
  MovePicker picker(PickerFor(w, ply, list, count, hit.move, !inCheck));
  const int32_t entryAlpha = alpha;
  Move bestMove{};
  int32_t legal = 0;
  while (Move* m = picker.Next(false)) {
    if (inCheck && IsCastlingMove(*m)) continue;
    if (!inCheck && Has(kStepQuiescence)) {
      // Losing captures come last: none of them is worth trying here.
      if (picker.LastPick() == Pick::kBadNoisy && !PromotionMove(*m)) break;
      const int victim = m->type == kEnPassant ? kPawn : (m->captured < 0 ? -m->captured : m->captured);
      const int32_t gain = kSeeValue[victim] + (PromotionMove(*m) ? kSeeValue[m->type] - kSeeValue[kPawn] : 0);
      if (eval + gain + kDeltaMargin <= alpha) continue;
    }
    MakeSearchMove(w, ply, *m);
    if (MoveLeftKingAttacked(w, ply, *m)) {
      UnmakeSearchMove(w, ply);
      continue;
    }
    ++legal;
    const int32_t v = -Quiescence(w, -beta, -alpha, ply + 1, kind);
    UnmakeSearchMove(w, ply);
    if (st.stopped) break;
    if (v > best) {
      best = v;
      if (v > alpha) {
        bestMove = *m;
        if (kind == NodeKind::kPv) UpdatePv(node, st.ply[ply + 1], *m);
        if (v >= beta) break;
        alpha = v;
      }
    }
  }
  w.pos.listStart = list;
  if (st.stopped) return 0;
  if (inCheck && legal == 0) return MatedIn(ply);
  if (Has(kStepTableMove)) {
    const uint8_t bound = best >= beta ? kBoundLower : (best > entryAlpha ? kBoundExact : kBoundUpper);
    StoreEntry(
        node.indexKey, node.checkKey, ply, bestMove.piece != kEmpty ? MoveIdOf(bestMove) : kNoMoveId, best, -1, bound);
  }
  return best;
}

namespace {

// The value the endgame tables give the node, stored in the table too;
// false when they do not know the position.
bool ProbeTables(Worker& w, int32_t ply, int32_t depth, int32_t& value) {
  State& st = StateOf(w);
  const Ply& node = st.ply[ply];
  TableResult result;
  if (!ProbeAfterMove(w, st.ply[ply - 1].move, (depth + 1) * kPlyUnits, result)) return false;
  value = result == TableResult::kWin    ? kTableWin - ply
          : result == TableResult::kLoss ? -(kTableWin - ply)
                                         : DrawValue(st.settings, ply);
  StoreEntry(node.indexKey, node.checkKey, ply, kNoMoveId, value, std::min(depth + 6, kMaxDepth), kBoundExact);
  return true;
}

// The node's value after passing, searched with a null window at beta and
// a reduction that grows with the depth and the margin over beta; the
// child's list goes behind the node's.
int32_t NullMoveValue(Worker& w, int32_t beta, int32_t depth, int32_t ply, int32_t eval, bool cutNode,
                      Move* childList) {
  const int32_t r = kNullBase + depth / kNullDepthDivisor + std::min(3, (eval - beta) / kNullMarginDivisor);
  Move* const list = w.pos.listStart;
  w.pos.listStart = childList;
  MakeSearchMove(w, ply, Move{});
  const int32_t v = -Search(w, -beta, -beta + 1, depth - 1 - r, ply + 1, NodeKind::kNonPv, !cutNode);
  UnmakeSearchMove(w, ply);
  w.pos.listStart = list;
  return v;
}

// What a node's move loop works with, fixed before its first move.
struct MoveLoopInput {
  int32_t beta = 0;
  int32_t depth = 0;
  int32_t ply = 0;
  NodeKind kind = NodeKind::kPv;
  bool cutNode = false;
  bool inCheck = false;
  bool improving = false;
  int side = 0;
  int32_t eval = 0;
  MoveId tableMove = kNoMoveId;
  Move* list = nullptr;
  int32_t count = 0;
  int32_t tableExtension = 0;     // plies more for the table move
  bool excludeTableMove = false;  // the other moves only: is the table move singular?
};

struct MoveLoopResult {
  int32_t best = -kInfinite;
  Move bestMove = {};
  int32_t searched = 0;
};

// 9c. A move after the first: searched shallower with a null window first
// when it comes late, again at full depth when it beats alpha, and with the
// full window on the main line when it lands inside it.
int32_t SearchLaterMove(Worker& w, const MoveLoopInput& in, int32_t alpha, const Move& m, Pick pick, int32_t searched,
                        bool givesCheck) {
  State& st = StateOf(w);
  const bool pv = in.kind == NodeKind::kPv;
  const bool quiet = !IsNoisy(m);
  const int32_t newDepth = in.depth - 1;
  int32_t r = 0;
  if (Has(kStepReductions) && in.depth >= 3 && searched > 1 + (pv ? 1 : 0) && (quiet || pick == Pick::kBadNoisy)) {
    r = reductions[std::min(in.depth, 63)][std::min(searched, 63)];
    if (pv) --r;
    if (pick == Pick::kKiller) --r;
    if (!in.improving) ++r;
    if (in.cutNode) ++r;
    if (quiet) r -= QuietStat(st, in.ply, in.side, m) / kHistoryReductionStep;
    if (givesCheck) --r;
    r = std::clamp(r, 0, newDepth - 1);
  }
  int32_t v = -Search(w, -alpha - 1, -alpha, newDepth - r, in.ply + 1, NodeKind::kNonPv, true);
  if (v > alpha && r > 0) v = -Search(w, -alpha - 1, -alpha, newDepth, in.ply + 1, NodeKind::kNonPv, !in.cutNode);
  if (v > alpha && v < in.beta && pv) v = -Search(w, -in.beta, -alpha, newDepth, in.ply + 1, NodeKind::kPv, false);
  return v;
}

// 9. The moves, best first by the picker, until one reaches beta.
MoveLoopResult RunMoveLoop(Worker& w, const MoveLoopInput& in, int32_t alpha) {
  State& st = StateOf(w);
  Ply& node = st.ply[in.ply];
  const bool pv = in.kind == NodeKind::kPv;
  const int32_t depth = in.depth;
  const int32_t ply = in.ply;
  const int32_t beta = in.beta;
  MovePicker picker(PickerFor(w, ply, in.list, in.count, in.tableMove, false));
  MoveLoopResult out;
  Move* quietsTried[64];
  int32_t quietCount = 0;
  bool skipQuiets = false;
  const int32_t moveCountLimit = (3 + depth * depth) / (in.improving ? 1 : 2);
  while (Move* m = picker.Next(skipQuiets)) {
    if (in.inCheck && IsCastlingMove(*m)) continue;
    const bool quiet = !IsNoisy(*m);
    const Pick pick = picker.LastPick();
    if (pick == Pick::kTable && in.excludeTableMove) continue;
    // 9a. Pruning at low depth, once a legal move has a score: quiet moves
    // late in the order are not tried, nor one that cannot bring the score
    // up to alpha unless it gives check.
    const bool mayPrune = Has(kStepFutility) && !pv && !in.inCheck && out.searched > 0 && out.best > -kMateBound &&
                          quiet;
    if (mayPrune && depth <= kMoveCountDepth && out.searched >= moveCountLimit) {
      skipQuiets = true;
      continue;
    }
    // 9b. A move that loses more by exchange than the depth left can win
    // back is not tried: a capture below -100 per ply, a quiet move below
    // -30 per ply squared.
    if (Has(kStepExchangePruning) && !pv && !in.inCheck && out.searched > 0 && out.best > -kMateBound &&
        depth <= kExchangeDepth && !PromotionMove(*m) &&
        !ExchangeAtLeast(w.pos.search,
                         *m,
                         quiet ? -kQuietExchangeMargin * depth * depth : -kNoisyExchangeMargin * depth))
      continue;
    MakeSearchMove(w, ply, *m);
    if (MoveLeftKingAttacked(w, ply, *m)) {
      UnmakeSearchMove(w, ply);
      continue;
    }
    const bool givesCheck = GivesCheck(w, node);
    if (mayPrune && !givesCheck && depth <= kFutilityDepth &&
        in.eval + kFutilityBase + kFutilityPerPly * depth <= alpha) {
      UnmakeSearchMove(w, ply);
      continue;
    }
    ++out.searched;
    const int32_t newDepth = depth - 1 + (pick == Pick::kTable ? in.tableExtension : 0);  // it comes first
    int32_t v;
    if (!Has(kStepPvs))
      v = -Search(w, -beta, -alpha, newDepth, ply + 1, in.kind, false);
    else if (out.searched == 1)
      v = -Search(w, -beta, -alpha, newDepth, ply + 1, in.kind, !pv && !in.cutNode);
    else
      v = SearchLaterMove(w, in, alpha, *m, pick, out.searched, givesCheck);
    UnmakeSearchMove(w, ply);
    if (st.stopped) break;
    if (v > out.best) {
      out.best = v;
      if (v > alpha) {
        out.bestMove = *m;
        if (pv) UpdatePv(node, st.ply[ply + 1], *m);
        if (v >= beta) break;
        alpha = v;
      }
    }
    if (quiet && quietCount < 64) quietsTried[quietCount++] = m;
  }
  if (out.best >= beta && !IsNoisy(out.bestMove))
    RewardQuiet(st, ply, in.side, out.bestMove, depth, quietsTried, quietCount);
  return out;
}

// 9, before the moves. Singular extension is for a table move whose entry
// is a deep enough lower bound (or exact), not a mate or an endgame-table
// result, away from lines already twice as long as the iteration's depth
// (extended lines must end).
bool SingularCandidate(const State& st, const MoveLoopInput& in, const TableHit& hit) {
  return Has(kStepSingular) && in.depth >= kSingularDepth && hit.move != kNoMoveId && (hit.bound & kBoundLower) != 0 &&
         hit.depth >= in.depth - kSingularEntrySlack && !IsDistanceScore(hit.score) &&
         in.ply < 2 * (st.completedDepth + 1);
}

// The node's other moves, searched at half the depth with a null window a
// margin below the entry's score: when all fail low, the table move is
// singular and earns a ply more (the answer). When even they reach beta off
// the main line, so many moves do that the node is cut (multi-cut) and `cut`
// holds its value. The node's own table entry is neither read nor written
// for this search: its result is of other moves at another depth.
int32_t SingularExtension(Worker& w, const MoveLoopInput& in, const TableHit& hit, int32_t& cut) {
  if (!SingularCandidate(StateOf(w), in, hit)) return 0;
  const int32_t singularBeta = hit.score - kSingularMargin * in.depth;
  MoveLoopInput others = in;
  others.beta = singularBeta;
  others.depth = (in.depth - 1) / 2;
  others.kind = NodeKind::kNonPv;
  others.excludeTableMove = true;
  const MoveLoopResult out = RunMoveLoop(w, others, singularBeta - 1);
  if (StateOf(w).stopped) return 0;
  if (out.best < singularBeta) return 1;
  if (singularBeta >= in.beta && in.kind == NodeKind::kNonPv) cut = singularBeta;
  return 0;
}

// 10. No legal move: mated, or stalemate; a node whose every move was
// pruned still has one, so it is neither. 11. The result into the table,
// with the move that earned it.
int32_t SettleNode(Worker& w, const MoveLoopInput& in, int32_t entryAlpha, const MoveLoopResult& out) {
  State& st = StateOf(w);
  const Ply& node = st.ply[in.ply];
  if (out.searched == 0) {
    return in.inCheck ? MatedIn(in.ply) : DrawValue(st.settings, in.ply);
  }
  if (Has(kStepTableMove)) {
    const bool exact = in.kind == NodeKind::kPv && out.best > entryAlpha;
    const uint8_t bound = out.best >= in.beta ? kBoundLower : (exact ? kBoundExact : kBoundUpper);
    const MoveId move = out.bestMove.piece != kEmpty ? MoveIdOf(out.bestMove) : kNoMoveId;
    StoreEntry(node.indexKey, node.checkKey, in.ply, move, out.best, in.depth, bound);
  }
  return out.best;
}

}  // namespace

int32_t Search(Worker& w, int32_t alpha, int32_t beta, int32_t depth, int32_t ply, NodeKind kind, bool cutNode) {
  State& st = StateOf(w);
  if (st.stopped) return 0;
  const bool pv = kind == NodeKind::kPv;
  if (depth <= 0) return Quiescence(w, alpha, beta, ply, kind);
  Ply& node = st.ply[ply];
  EnterNode(w, ply);
  if (ShouldStop(w)) return 0;

  // 1. Draws, and mate-distance pruning: no line here beats a mate already
  // found nearer the root.
  if (IsDraw(w, ply)) return DrawValue(st.settings, ply);
  if (Has(kStepExtensions)) {
    alpha = std::max(alpha, MatedIn(ply));
    beta = std::min(beta, MateIn(ply + 1));
    if (alpha >= beta) return alpha;
  }

  // 2. The table: its move is tried first, and off the main line a bound
  // that settles the window ends the node.
  const PositionState& ps = w.pos.search.st;
  const TableHit hit = Has(kStepTableMove) ? ProbeEntry(ps.indexKey, ps.checkKey, ply) : TableHit{};
  if (!pv && TableCuts(hit, depth, alpha, beta)) return hit.score;

  // 3. The node's own generation: static score, check, moves.
  Move* const list = w.pos.listStart;
  if (!GenerateNode(w, node) || ply >= kMaxPly - 1) return node.gen.staticScore;
  const Generator& g = node.gen;
  const int side = ps.side;
  const bool inCheck = g.inCheck[side];
  if (DrawnMaterial(w, g)) return DrawValue(st.settings, ply);

  // 4. A position the endgame tables know, reached by a capture or a pawn move.
  int32_t known = 0;
  if (st.settings.tablebases && ply > 0 && ProbeTables(w, ply, depth, known)) return known;

  // 5. The static score, and whether it rose since this side's last move.
  const int32_t eval = inCheck ? kNoValue : g.staticScore;
  node.staticEval = eval;
  const bool improving = !inCheck && ply >= 2 && st.ply[ply - 2].staticEval != kNoValue &&
                         eval > st.ply[ply - 2].staticEval;
  if (inCheck && Has(kStepExtensions)) ++depth;

  // 6. Reverse futility: far above beta at low depth, the static score stands.
  if (Has(kStepFutility) && !pv && !inCheck && depth <= kReverseFutilityDepth && std::abs(beta) < kMateBound &&
      eval - kReverseFutilityMargin * (depth - (improving ? 1 : 0)) >= beta)
    return eval;

  CompleteNode(w, node);

  // 7. Null move: when even passing keeps the score above beta, a real move
  // will too; never on the main line, twice in a row, or with pawns alone
  // (zugzwang).
  const bool afterNull = ply > 0 && st.ply[ply - 1].move.piece == kEmpty;
  if (Has(kStepNullMove) && !pv && !inCheck && !afterNull && depth >= 2 && eval >= beta &&
      std::abs(beta) < kMateBound && HasNonPawnMaterial(w, side)) {
    const int32_t v = NullMoveValue(w, beta, depth, ply, eval, cutNode, list + g.moveCount);
    if (st.stopped) return 0;
    if (v >= beta) return v >= kTableWinBound ? beta : v;
  }

  // 8. Internal reduction: a node the table knows no move for is searched
  // one ply less; the next visit has a move to start from.
  if (Has(kStepExtensions) && transTable.size != 0 && hit.move == kNoMoveId && depth >= 4 && (pv || cutNode)) --depth;

  // 9. The moves, the table move a ply deeper when it is singular.
  const int32_t count = g.moveCount;
  w.pos.listStart = list + count;
  node.guard = GuardKing(w.pos.search, node.gen, w.passes, side);
  MoveLoopInput in{beta, depth, ply, kind, cutNode, inCheck, improving, side, eval, hit.move, list, count};
  int32_t cut = kNoValue;
  in.tableExtension = SingularExtension(w, in, hit, cut);
  const MoveLoopResult out = cut == kNoValue ? RunMoveLoop(w, in, alpha) : MoveLoopResult{};
  w.pos.listStart = list;
  if (st.stopped) return 0;
  return cut != kNoValue ? cut : SettleNode(w, in, alpha, out);
}

}  // namespace tolgar::modern
