#include "engine/search/modern/picker.h"

#include "engine/search/modern/history.h"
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
// A quiet's score: its history and two continuation histories, each within
// a tenth past kHistoryMax.
static_assert(3 * (kHistoryMax + kHistoryMax / 10) < kCounterScore &&
                  -3 * (kHistoryMax + kHistoryMax / 10) > kBadNoisyBand / 2,
              "quiet scores stay in their band");

inline int Kind(int code) { return code < 0 ? -code : code; }

int32_t VictimAttacker(const Move& m) {
  const int victim = m.type == kEnPassant ? kPawn : Kind(m.captured);
  const int32_t promotion = PromotionMove(m) ? kSeeValue[m.type] : 0;
  return (kSeeValue[victim] + promotion) * 8 - kSeeValue[Kind(m.piece)] / 100;
}

int32_t NoisyScore(const Move& m) {
  // The generator's own ordering key.
  if (!Has(kStepOrdering)) return kGoodNoisyBand + m.key;
  // Promotions to less than a queen are tried with the losing captures.
  const bool weakPromotion = PromotionMove(m) && m.type != kQueen;
  return VictimAttacker(m) + (weakPromotion ? kBadNoisyBand : kGoodNoisyBand);
}

Pick PickOf(int32_t score) {
  if (score >= kGoodNoisyBand) return Pick::kGoodNoisy;
  if (score >= kCounterScore) return Pick::kKiller;
  if (score > kBadNoisyBand / 2) return Pick::kQuiet;
  return Pick::kBadNoisy;
}

// Higher score first; of equal scores the earlier move in the list.
inline bool Before(const PickSlot& a, const PickSlot& b) {
  return a.score > b.score || (a.score == b.score && a.index < b.index);
}

int32_t BestOf(const PickSlot* slots, int32_t begin, int32_t end) {
  int32_t best = begin;
  for (int32_t k = begin + 1; k < end; ++k)
    if (Before(slots[k], slots[best])) best = k;
  return best;
}

}  // namespace

MovePicker::MovePicker(const PickerInput& in) : in_(in) {
  if (Has(kStepTableMove)) tableIndex_ = FindMoveId(in_.list, in_.count, in_.tableMove);
  if (tableIndex_ >= 0 && in_.noisyOnly && !IsNoisy(in_.list[tableIndex_])) tableIndex_ = -1;
}

void MovePicker::ScoreAll() {
  scored_ = true;
  losingBegin_ = in_.count;
  for (int32_t i = 0; i < in_.count; ++i) {
    if (i == tableIndex_ || !IsNoisy(in_.list[i])) continue;
    const int32_t score = NoisyScore(in_.list[i]);
    if (score >= kGoodNoisyBand)
      in_.slots[goodEnd_++] = PickSlot{score, i};
    else
      in_.slots[--losingBegin_] = PickSlot{score, i};
  }
  goodLimit_ = goodEnd_;
  quietEnd_ = goodEnd_;
  if (!in_.noisyOnly) ScoreQuiets();
}

void MovePicker::ScoreQuiets() {
  PickSlot* const slots = in_.slots;
  int32_t end = quietEnd_;
  for (int32_t i = 0; i < in_.count; ++i) {
    const Move& m = in_.list[i];
    if (i == tableIndex_ || IsNoisy(m)) continue;
    int32_t score;
    if (!Has(kStepOrdering)) {
      score = m.key;
    } else {
      // A quiet move promotes nothing; only a castling is named otherwise.
      const bool castling = m.type == kCastleKingSide || m.type == kCastleQueenSide;
      const MoveId id = castling ? MoveIdOf(m) : MoveIdOfCells(m.from, m.to);
      if (id == in_.killers[0])
        score = kKillerBand + 2;
      else if (id == in_.killers[1])
        score = kKillerBand + 1;
      else if (id == in_.counter)
        score = kCounterScore;
      else
        score = in_.history[m.from & (kHistoryCells - 1)][m.to & (kHistoryCells - 1)] +
                ContinuationScore(in_.continuation, m);
    }
    slots[end++] = PickSlot{score, i};
  }
  quietEnd_ = end;
}

Move* MovePicker::Hand(const PickSlot& slot) {
  lastPick_ = PickOf(slot.score);
  return in_.list + slot.index;
}

Move* MovePicker::Next(bool skipQuiets) {
  if (!tableDone_) {
    tableDone_ = true;
    if (tableIndex_ >= 0) {
      lastPick_ = Pick::kTable;
      return in_.list + tableIndex_;
    }
  }
  if (!scored_) ScoreAll();
  PickSlot* const slots = in_.slots;
  while (goodEnd_ > 0) {
    const int32_t k = BestOf(slots, 0, goodEnd_);
    PickSlot picked = slots[k];
    slots[k] = slots[--goodEnd_];
    // A capture that loses material waits until the quiet moves are tried.
    if (Has(kStepOrdering) && !ExchangeAtLeast(*in_.position, in_.list[picked.index], 0)) {
      slots[goodEnd_] = PickSlot{picked.score - kGoodNoisyBand + kBadNoisyBand, picked.index};
      continue;
    }
    slots[goodEnd_] = PickSlot{kUsed, picked.index};
    return Hand(picked);
  }
  if (!skipQuiets && quietEnd_ > goodLimit_) {
    const int32_t k = BestOf(slots, goodLimit_, quietEnd_);
    const PickSlot picked = slots[k];
    slots[k] = slots[--quietEnd_];
    return Hand(picked);
  }
  return NextLosing();
}

// The losing captures: those scored so and those the exchange demoted.
Move* MovePicker::NextLosing() {
  PickSlot* const slots = in_.slots;
  PickSlot* best = nullptr;
  auto consider = [&](int32_t begin, int32_t end) {
    for (int32_t k = begin; k < end; ++k)
      if (slots[k].score != kUsed && (best == nullptr || Before(slots[k], *best))) best = slots + k;
  };
  consider(goodEnd_, goodLimit_);
  consider(losingBegin_, in_.count);
  if (best == nullptr) return nullptr;
  const PickSlot picked = *best;
  best->score = kUsed;
  return Hand(picked);
}

}  // namespace tolgar::modern
