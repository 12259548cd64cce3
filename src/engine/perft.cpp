#include "engine/perft.h"

#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

// The legal moves of the search position, written from w.pos.listStart.
int32_t LegalMoves(Worker& w) {
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  return w.gen.moveCount;
}

// Room for the replies: after the list on the move stack, or at its bottom
// when the list is the root move list.
Move* ChildListStart(Worker& w, Move* list, int32_t count) {
  const bool onStack = list >= w.pos.stack && list < w.pos.stack + kMoveStackCapacity;
  return onStack ? list + count : w.pos.stack;
}

// Makes list[i] on the search position for the lifetime of the object.
class MadeMove {
 public:
  MadeMove(Worker& w, Move* list, int32_t count, int32_t i) : w_(w), list_(list), move_(list + i) {
    MakeMove(w_.pos.search, *move_, undo_);
    w_.pos.listStart = ChildListStart(w_, list, count);
  }
  ~MadeMove() {
    w_.pos.listStart = list_;
    UnmakeMove(w_.pos.search, *move_, undo_);
  }
  MadeMove(const MadeMove&) = delete;
  MadeMove& operator=(const MadeMove&) = delete;

 private:
  Worker& w_;
  MoveUndo undo_;
  Move* list_;
  Move* move_;
};

uint64_t CountLeaves(Worker& w, int depth) {
  Move* list = w.pos.listStart;
  const int32_t count = LegalMoves(w);
  if (depth <= 1) return static_cast<uint64_t>(count);
  uint64_t nodes = 0;
  for (int32_t i = 0; i < count; ++i) {
    MadeMove made(w, list, count, i);
    nodes += CountLeaves(w, depth - 1);
  }
  return nodes;
}

}  // namespace

uint64_t Perft(Worker& w, int depth) {
  if (depth <= 0) return 1;
  w.pos.listStart = w.pos.rootMoves;
  return CountLeaves(w, depth);
}

uint64_t PerftByRootMove(Worker& w, int depth, const std::function<void(const Move&, uint64_t)>& each) {
  if (depth <= 0) return 1;
  w.pos.listStart = w.pos.rootMoves;
  const int32_t count = LegalMoves(w);
  uint64_t nodes = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint64_t n = 1;
    {
      MadeMove made(w, w.pos.rootMoves, count, i);
      if (depth > 1) n = CountLeaves(w, depth - 1);
    }
    each(w.pos.rootMoves[i], n);
    nodes += n;
  }
  return nodes;
}

}  // namespace tolgar
