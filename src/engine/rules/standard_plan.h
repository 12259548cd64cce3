// Planning a search below the horizon that tries only the moves whose key
// reaches a threshold: which pieces of the side to move must be written
// whole, which only for their captures, and how many moves each has, so
// that every move keeps its place in the list.
#pragma once

#include "engine/rules/standard_sets.h"

namespace tolgar::generation::standard {

// Which moves of a piece may reach a threshold (mover): any capture
// or promotion may; a quiet move's key is at most QuietBound, and only
// from a square no more central than kKeyQuietBase + 4 - threshold.
struct TriedPlan {
  Squares whole = 0;             // pieces written whole
  Squares captures = 0;          // pieces written for their captures and en passant
  uint8_t moves[kSquares] = {};  // the number of moves of each piece
};

template <int S>
struct ThresholdPlanner : SideView {
  explicit ThresholdPlanner(const SideView& view) : SideView(view) {}

  int QuietBound(int sq, Squares quiet) const {
    const Squares free = quiet & ~theirs;
    return free != 0 ? kKeyQuietBase + MostCentral(free) - CentreOf(sq) : kBestAttackedQuietKey;
  }

  static Squares QuietReachable(int threshold) {
    Squares from = 0;
    for (int ring = 1; ring <= kCentreWeights && ring <= kKeyQuietBase + kCentreWeights - threshold; ++ring)
      from |= kRings.of[ring];
    return from;
  }

  void PlanPiece(TriedPlan& plan, int sq, Squares targets, Squares reachable, int threshold) const {
    targets &= ~own;
    const Squares at = Bit(sq);
    plan.moves[sq] = static_cast<uint8_t>(Count(targets));
    if ((targets & enemy) != 0) plan.captures |= at;
    if ((reachable & at) != 0 && QuietBound(sq, targets & sets.empty) >= threshold) plan.whole |= at;
  }

  void Plan(TriedPlan& plan, int threshold) const {
    const Squares reachable = QuietReachable(threshold);
    for (Squares s = sets.kind[S][kKnight]; s != 0; s &= s - 1)
      PlanPiece(plan, Lowest(s), kTables.knight[Lowest(s)], reachable, threshold);
    for (Squares s = sets.kind[S][kBishop]; s != 0; s &= s - 1)
      PlanPiece(plan, Lowest(s), DiagonalReach(Lowest(s), occupied), reachable, threshold);
    for (Squares s = sets.kind[S][kRook]; s != 0; s &= s - 1)
      PlanPiece(plan, Lowest(s), StraightReach(Lowest(s), occupied), reachable, threshold);
    for (Squares s = sets.kind[S][kQueen]; s != 0; s &= s - 1)
      PlanPiece(plan,
                Lowest(s),
                DiagonalReach(Lowest(s), occupied) | StraightReach(Lowest(s), occupied),
                reachable,
                threshold);
    for (Squares s = sets.kind[S][kKing]; s != 0; s &= s - 1) {
      const int sq = Lowest(s);
      const Squares steps = kTables.king[sq] & ~own & ~theirs;
      const Squares castlings = CastlingTargets<S>(sq);
      plan.moves[sq] = static_cast<uint8_t>(Count(steps) + Count(castlings));
      if ((steps & enemy) != 0) plan.captures |= Bit(sq);
      if ((reachable & Bit(sq)) != 0 && QuietBound(sq, (steps & sets.empty) | castlings) >= threshold)
        plan.whole |= Bit(sq);
    }
    PlanPawns(plan, reachable, threshold);
  }

  void PlanPawns(TriedPlan& plan, Squares reachable, int threshold) const {
    Squares takes = enemy;
    const int ep = EnPassantSquare();
    if (ep >= 0) takes |= Bit(ep);
    for (Squares s = sets.kind[S][kPawn]; s != 0; s &= s - 1) {
      const int sq = Lowest(s);
      const Squares at = Bit(sq);
      const Squares step = Forward<S>(at) & sets.empty;
      const Squares hits = (TowardFileA<S>(at) | TowardFileH<S>(at)) & takes;
      if ((Forward<S>(at) & kZone[S]) != 0) {
        plan.moves[sq] = static_cast<uint8_t>(kPromotionKinds * Count(hits | step));
        plan.whole |= at;
        continue;
      }
      const Squares twice = Forward<S>(step & kBand[S]) & sets.empty;
      plan.moves[sq] = static_cast<uint8_t>(Count(hits | step | twice));
      if (hits != 0) plan.captures |= at;
      if ((reachable & at) != 0 && QuietBound(sq, step | twice) >= threshold) plan.whole |= at;
    }
  }
};

}  // namespace tolgar::generation::standard
