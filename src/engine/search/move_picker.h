// Hands a node its moves one at a time, in stages, each move with a score
// of its own stage. Today's stages: the root order at ply 1; below it the
// line memory's move, then the ordering keys. A stage that comes later (a
// table move, killers, history) adds its own step to Next and its own score.
#pragma once

#include <cstdint>

#include "engine/game/types.h"
#include "engine/rules/generator.h"

namespace tolgar {

struct Worker;

enum class PickStage : uint8_t { kRootOrder, kMemory, kKeys, kDone };

// A move the picker hands out: its place in the node's list, and its score
// within its stage (higher first). `index` is -1 when no move is left.
struct PickedMove {
  int32_t index = -1;
  int32_t score = 0;
  PickStage stage = PickStage::kDone;
};

// The line memory's move comes before every keyed move.
constexpr int32_t kMemoryMoveScore = 1 << 16;

// What the node tells the picker of its list.
struct PickerList {
  const Move* moves = nullptr;
  int32_t count = 0;
  uint8_t threshold = 0;  // moves with a lower key are not tried
  // Below the horizon only the moves reaching the threshold are ordered
  // (the others are never tried); the reply node orders them all.
  bool thresholdOrder = false;
  // The list holds moves only within these spans (a partial list).
  const MoveSpan* spans = nullptr;
  int32_t spanCount = 0;
};

class MovePicker {
 public:
  // The root's moves, in the root driver's order as it stands when each is
  // asked for: a root move's result moves it up among those before it.
  void StartRoot(Worker& w, int32_t count);
  // Orders the list of the node at ply p, spending the line memory's move
  // for the ply. No move is handed out before this.
  void Start(Worker& w, int32_t p, const PickerList& list);
  // The next move; index -1 once every move to try has been handed out.
  PickedMove Next();
  // The move `ahead` places after the next one to hand out (0: the next),
  // or -1: the node loads its child's table line early.
  int32_t Ahead(int32_t ahead) const;
  // How many moves the picker hands out in all.
  int32_t Count() const { return count_; }
  // The move that ends the full order of a list ordered by its threshold.
  int32_t Last() const { return last_; }
  // The line memory's move, or -1.
  int32_t MemoryMove() const { return memoryMove_; }

 private:
  const Move* moves_ = nullptr;
  const uint16_t* order_ = nullptr;  // the node's order, or the root's
  const int32_t* rootOrder_ = nullptr;
  int32_t count_ = 0;
  int32_t next_ = 0;
  int32_t last_ = 0;
  int32_t memoryMove_ = -1;
  bool reversed_ = false;

  int32_t IndexAt(int32_t place) const;
};

}  // namespace tolgar
