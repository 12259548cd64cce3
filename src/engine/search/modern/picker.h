// The modern search's move picker: hands a node its moves one at a time, best
// first, in stages: the table's move, winning and equal captures (and
// promotions) by victim and attacker, the two killers and the countermove,
// the other quiet moves by history (and continuation history), then the losing captures. Each move comes
// with a score of its own; the list itself is never reordered in a way the
// node has to know about. Among moves of equal score the earlier in the list
// comes first, so the order depends on the list and the scores alone.
#pragma once

#include <cstdint>

#include "engine/game/types.h"
#include "engine/rules/move_id.h"
#include "engine/search/modern/state.h"

namespace tolgar::modern {

inline bool IsNoisy(const Move& move) {
  return move.captured != kEmpty || move.type == kEnPassant || PromotionMove(move);
}

// What a move is to the picker's stages.
enum class Pick : uint8_t { kTable, kGoodNoisy, kKiller, kQuiet, kBadNoisy };

struct PickerInput {
  const Position* position = nullptr;
  Move* list = nullptr;
  int32_t count = 0;
  PickSlot* slots = nullptr;  // room for `count` slots, the node's own
  MoveId tableMove = kNoMoveId;
  MoveId killers[2] = {};
  MoveId counter = kNoMoveId;
  const HistoryScore (*history)[kHistoryCells] = nullptr;  // the mover's [from][to]
  // Of the moves one and two plies before; nullptr where there is none.
  const ContinuationTable* continuation[2] = {};
  bool noisyOnly = false;  // quiescence: captures and promotions
};

class MovePicker {
 public:
  explicit MovePicker(const PickerInput& in);
  // The next move, or nullptr when none is left. With `skipQuiets` the quiet
  // moves not yet handed out are passed over (the table move and killers
  // included once their stage is reached). The moves after the table's are
  // scored when the second is asked for, so the history read is the one
  // left by the search of the table's move.
  Move* Next(bool skipQuiets);
  Pick LastPick() const { return lastPick_; }

 private:
  void ScoreAll();
  void ScoreQuiets();
  Move* NextLosing();
  Move* Hand(const PickSlot& slot);
  PickerInput in_;
  int32_t tableIndex_ = -1;
  bool tableDone_ = false;
  bool scored_ = false;
  // The slots hold three stages, each in no order of its own: winning
  // captures in [0, goodEnd_) (those found losing, and those handed out, in
  // [goodEnd_, goodLimit_)), quiet moves in [goodLimit_, quietEnd_), losing
  // captures in [losingBegin_, count).
  int32_t goodEnd_ = 0;
  int32_t goodLimit_ = 0;
  int32_t quietEnd_ = 0;
  int32_t losingBegin_ = 0;
  Pick lastPick_ = Pick::kQuiet;
};

}  // namespace tolgar::modern
