#include "engine/search/modern/picker.h"

#include "engine/search/modern/see.h"
#include "engine/search/modern/steps.h"

namespace tolgar::modern {

namespace {

// Score bands, one per stage, far enough apart that no history reaches the next.
constexpr int32_t kGoodNoisyBand = 1 << 22;
constexpr int32_t kKillerBand = 1 << 21;
constexpr int32_t kCounterScore = kKillerBand - 1;
constexpr int32_t kBadNoisyBand = -(1 << 22);
constexpr int32_t kUsed = -(1 << 30);  // handed out already

inline int Kind(int code) { return code < 0 ? -code : code; }

int32_t VictimAttacker(const Move& m) {
  const int victim = m.type == kEnPassant ? kPawn : Kind(m.captured);
  const int32_t promotion = PromotionMove(m) ? kSeeValue[m.type] : 0;
  return (kSeeValue[victim] + promotion) * 8 - kSeeValue[Kind(m.piece)] / 100;
}

}  // namespace

MovePicker::MovePicker(const PickerInput& in) : in_(in) {
  if (Has(kStepTableMove)) tableIndex_ = FindMoveId(in_.list, in_.count, in_.tableMove);
  if (tableIndex_ >= 0 && in_.noisyOnly && !IsNoisy(in_.list[tableIndex_])) tableIndex_ = -1;
}

void MovePicker::ScoreAll() {
  scored_ = true;
  for (int32_t i = 0; i < in_.count; ++i) {
    const Move& m = in_.list[i];
    int32_t& score = in_.scores[i];
    if (i == tableIndex_ || (in_.noisyOnly && !IsNoisy(m))) {
      score = kUsed;
      continue;
    }
    if (!Has(kStepOrdering)) {
      // The generator's own ordering key.
      score = IsNoisy(m) ? kGoodNoisyBand + m.key : m.key;
      continue;
    }
    if (IsNoisy(m)) {
      // Promotions to less than a queen are tried with the losing captures.
      const bool weakPromotion = PromotionMove(m) && m.type != kQueen;
      score = VictimAttacker(m) + (weakPromotion ? kBadNoisyBand : kGoodNoisyBand);
      continue;
    }
    const MoveId id = MoveIdOf(m);
    if (id == in_.killers[0])
      score = kKillerBand + 2;
    else if (id == in_.killers[1])
      score = kKillerBand + 1;
    else if (id == in_.counter)
      score = kCounterScore;
    else
      score = in_.history[m.from & (kHistoryCells - 1)][m.to & (kHistoryCells - 1)];
  }
}

Move* MovePicker::Next(bool skipQuiets) {
  if (!tableDone_) {
    tableDone_ = true;
    if (tableIndex_ >= 0) {
      lastPick_ = Pick::kTable;
      lastScore_ = kGoodNoisyBand * 2;
      return in_.list + tableIndex_;
    }
  }
  if (!scored_) ScoreAll();
  for (;;) {
    int32_t best = -1;
    int32_t bestScore = kUsed;
    for (int32_t i = 0; i < in_.count; ++i) {
      const int32_t s = in_.scores[i];
      if (s <= bestScore) continue;
      if (skipQuiets && s < kGoodNoisyBand && s > kBadNoisyBand / 2 && !IsNoisy(in_.list[i])) continue;
      best = i;
      bestScore = s;
    }
    if (best < 0) return nullptr;
    Move& m = in_.list[best];
    // A capture that loses material waits until the quiet moves are tried.
    if (Has(kStepOrdering) && bestScore >= kGoodNoisyBand && !ExchangeAtLeast(*in_.position, m, 0)) {
      in_.scores[best] = bestScore - kGoodNoisyBand + kBadNoisyBand;
      continue;
    }
    in_.scores[best] = kUsed;
    lastScore_ = bestScore;
    if (bestScore >= kGoodNoisyBand)
      lastPick_ = Pick::kGoodNoisy;
    else if (bestScore >= kCounterScore)
      lastPick_ = Pick::kKiller;
    else if (bestScore > kBadNoisyBand / 2)
      lastPick_ = Pick::kQuiet;
    else
      lastPick_ = Pick::kBadNoisy;
    return &m;
  }
}

}  // namespace tolgar::modern
