#include "engine/search/leaves.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/rules/draw.h"
#include "engine/rules/make.h"
#include "engine/search/tablebase.h"
#include "engine/search/tt.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

// Below the horizon only moves whose ordering key reaches a threshold are
// tried: 130 at depth 0, rising by 4 per ply (one step per 64 depth units).
constexpr int32_t kQuiescenceBase = 130;
constexpr int32_t kThresholdUnits = 64;
constexpr int32_t kMaxThreshold = 255;
// A capture at least this promising keeps the halfmove rule from drawing.
constexpr uint8_t kHalfmoveKeyLimit = 140;
constexpr int32_t kNullReduction = 2 * kPlyUnits;  // on top of the ply every move costs
constexpr int32_t kIterationPlyMargin = 6;
// A window no score falls outside of: a table bound never decides against it.
constexpr int32_t kNoAlpha = std::numeric_limits<int32_t>::min();
constexpr int32_t kNoBeta = std::numeric_limits<int32_t>::max();

// The draw score is the root side's; the child of a node at an odd ply has
// the root side's opponent to move.
int16_t DrawLeafScore(const Worker& w, int32_t p) {
  const int16_t draw = w.params.drawScore;
  return (p & 1) != 0 ? Negate(draw) : draw;
}

void WriteLeaf(LineEntry& child, int16_t score, uint8_t outcome, int32_t lineEnd) {
  child.alpha = LeafValue(score);
  child.outcome = outcome;
  child.lineEnd = static_cast<uint8_t>(lineEnd);
}

bool RepeatedOnLine(Worker& w, int32_t p) {
  const PositionState& st = w.pos.search.st;
  for (int32_t q = 1; q < p; ++q) {
    const KeyPair& key = w.search.line[q].entryKey;
    if (key.index == st.indexKey && key.check == st.checkKey) return true;
  }
  return false;
}

// The selectivity rule: a quiet position far from the root's score is not
// searched. `used` is the static score as the futility test saw it.
bool PrunedBySelectivity(Worker& w, int32_t p, const LineEntry& child, const NodeInput& in, int16_t used) {
  const Generator& g = w.gen;
  const int32_t selectivity = w.params.selectivity;
  if (g.moverCaptureState != 0 || g.moveCount <= 1) return false;
  if (selectivity <= 0 || in.depth > selectivity) return false;
  if (w.search.status.iterationDepth <= 1 && w.search.line[1].moveNumber <= 0) return false;
  const int32_t rootAlpha = w.search.line[1].alpha;
  if (std::abs(rootAlpha) >= kMateScore) return false;
  const int32_t h = rootAlpha / 2;
  const int32_t s = child.staticScore;
  const int32_t depth = in.depth;
  const bool even = (p & 1) == 0;
  const int32_t x = even ? std::abs(h + s) : std::abs(h - s);
  int32_t margin;
  if (rootAlpha >= -static_cast<int32_t>(used))
    margin = even ? depth * 64 + 64 : depth * 256 + 256;
  else
    margin = even ? depth * 256 + 384 : depth * 256 + 512;
  return x > std::abs(h) + margin;
}

}  // namespace

bool GenerateChild(Worker& w, int32_t p, LineEntry& child) {
  const int32_t used = static_cast<int32_t>(w.pos.listStart - w.pos.stack);
  if (kMoveStackCapacity - used >= kListRoom) {
    // Most children are scored and left; SearchChild completes the list of
    // those that are searched.
    GenerateSummary(w.pos, w.gen, w.passes);
    child.staticScore = w.gen.staticScore;
    return true;
  }
  w.gen.storeFlag = false;
  GenerateMoves(w.pos, w.gen, w.passes);
  w.gen.storeFlag = true;
  child.staticScore = w.gen.staticScore;
  if (w.gen.inCheck[1 - w.pos.search.st.side])
    WriteLeaf(child, KingCaptureScore(p), kOutcomeMate, p - 1);
  else
    WriteLeaf(child, child.staticScore, kOutcomeMaximumPly, p);
  return false;
}

bool LeafAfterMove(Worker& w, int32_t p, const LineEntry& node, LineEntry& child, const Move& move) {
  if (CountRepetitions(w.pos.search) >= 1) {
    WriteLeaf(child, DrawLeafScore(w, p), kOutcomeGameRepetition, p);
    return true;
  }
  if (RepeatedOnLine(w, p)) {
    WriteLeaf(child, DrawLeafScore(w, p), kOutcomeOnLineRepetition, p);
    return true;
  }
  // A root move's window is set only once the move is to be searched, so at
  // the root no bound can be judged against it: only an exact entry decides.
  const bool root = p == 1;
  const ProbeResult hit = ProbeTable(w, p, node.depth, root ? kNoAlpha : node.alpha, root ? kNoBeta : node.beta);
  if (hit.hit) {
    child.alpha = hit.score;
    child.outcome = hit.outcome;
    child.lineEnd = static_cast<uint8_t>(p);
    return true;
  }
  // A move that leaves its king attacked ends here, most often without a
  // generation: nothing else of the child is read.
  if (KingLeftAttacked(w.pos.search, w.gen, w.passes, node.guard, move)) {
    WriteLeaf(child, KingCaptureScore(p), kOutcomeMate, p - 1);
    return true;
  }
  if (!GenerateChild(w, p, child)) return true;
  const Generator& g = w.gen;
  const int32_t childSide = w.pos.search.st.side;
  if (g.inCheck[1 - childSide]) {
    WriteLeaf(child, KingCaptureScore(p), kOutcomeMate, p - 1);
    return true;
  }
  if (g.moveCount == 0) {
    const int16_t mated = MatedScore(p);
    if (g.moverScore == 0)
      WriteLeaf(child, mated, kOutcomeNoPieces, p);
    else if (g.inCheck[childSide])
      WriteLeaf(child, mated, kOutcomeMate, p);
    else
      WriteLeaf(child, DrawLeafScore(w, p), kOutcomeStalemate, p);
    return true;
  }
  // A legal position the endgame tables know: their value ends the line.
  TableResult table;
  if (kTablebasesBuilt && tablebases.searchPieces != 0 && ProbeAfterMove(w, move, node.depth, table)) {
    WriteLeaf(child, TableLeafScore(table, p, DrawLeafScore(w, p)), kOutcomeTablebase, p);
    return true;
  }
  return false;
}

bool ChildNeedsSearch(Worker& w, int32_t p, const LineEntry& node, LineEntry& child, MoveKind kind, uint8_t bestKey,
                      NodeInput& in) {
  const Generator& g = w.gen;
  const PositionState& st = w.pos.search.st;
  if (bestKey < kHalfmoveKeyLimit && st.halfmoveClock + 1 >= board.halfmoveLimit) {
    WriteLeaf(child, DrawLeafScore(w, p), kOutcomeHalfmoveDraw, p);
    return false;
  }
  int16_t used = child.staticScore;
  const uint16_t moverScore = static_cast<uint16_t>(g.moverScore);
  const uint16_t otherScore = static_cast<uint16_t>(g.opponentScore);
  if (moverScore < kLowMaterialScore && otherScore < kLowMaterialScore && !game.opt.kingsNotRoyal) {
    const int verdict = RecognizeLowMaterial(w.pos.search, moverScore, otherScore);
    if (verdict == 2) {
      WriteLeaf(child, DrawLeafScore(w, p), kOutcomeLowMaterial, p);
      return false;
    }
    if (verdict == 1) {
      used = DrawLeafScore(w, p);
      WriteLeaf(child, used, kOutcomeLowMaterial, p);
    }
  }
  if (g.moveCount == 0) {
    WriteLeaf(child, used, kOutcomeNullNoMoves, p);
    return false;
  }
  if (p >= w.search.maxPly - 1) {
    WriteLeaf(child, used, kOutcomeMaximumPly, p);
    return false;
  }
  in.depth = node.depth;
  in.threshold = 0;
  if (g.moveCount != 1) {
    if (p >= 2 * w.search.status.iterationDepth + kIterationPlyMargin) {
      WriteLeaf(child, used, kOutcomeIterationPly, p);
      return false;
    }
    if (!(game.opt.capturesCompulsory && g.moverCaptureState != 0)) {
      const bool inCheck = g.inCheck[st.side];
      if (in.depth <= 0)
        in.threshold = static_cast<uint8_t>(std::min(kMaxThreshold, kQuiescenceBase - in.depth / kThresholdUnits));
      if (w.params.futility && node.depth <= kPlyUnits && !inCheck && Negate(used) < node.alpha) {
        WriteLeaf(child, used, kOutcomeFutility, p);
        return false;
      }
      in.depth -= kPlyUnits;
      if (inCheck) {
        in.threshold = 0;
      } else {
        if (kind == MoveKind::kNull) in.depth -= kNullReduction;
        if (in.threshold > bestKey) {
          WriteLeaf(child, used, kOutcomeQuiescence, p);
          return false;
        }
      }
    }
  }
  if (PrunedBySelectivity(w, p, child, in, used)) {
    WriteLeaf(child, used, kOutcomeSelectivity, p);
    return false;
  }
  in.leafScore = used;
  return true;
}

}  // namespace tolgar
