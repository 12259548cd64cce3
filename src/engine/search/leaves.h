// A node's judgement of itself on arrival, the first step SearchNode takes
// right after the parent's move: a leaf, scored where it stands (a
// repetition, a table hit, a mate, a draw, a position pruned or beyond the
// horizon), or a node to search, with the depth and threshold it is
// searched with. Each step is handed the parent's ply p, from which the
// leaf scores count, the parent's record (`node`), whose depth and window
// judge the move, and the node's own record (`child`).
#pragma once

#include <cstdint>

#include "engine/game/board.h"
#include "engine/game/types.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/search/search.h"

namespace tolgar {

struct Worker;

// A list needs this much room before a child's moves are generated into it.
constexpr int32_t kListRoom = kRootMoveCapacity;

// A leaf's score as the searching side sees it.
inline int16_t LeafValue(int16_t score) { return game.opt.goalReversed ? Negate(score) : score; }

// Whether the node at ply p wrote the leaf of a move that left the mover's
// king attacked: the only leaf whose line ends before the move.
inline bool KingCaptureLeaf(uint8_t outcome, int32_t lineEnd, int32_t p) {
  return outcome == kOutcomeMate && lineEnd == p - 1;
}

// Generates the child's moves behind the node's list. Without room for a
// whole list the child is a leaf scored statically (answers false): the
// stack never overruns.
bool GenerateChild(Worker& w, int32_t p, LineEntry& child);
// The leaf tests made right after a real move of the node at ply p (whose
// king guard is worked out); true when the child is a leaf, whose result is
// then in its line entry.
bool LeafAfterMove(Worker& w, int32_t p, const LineEntry& node, LineEntry& child, const Move& move);
// Depth, extensions and pruning of a child whose moves are generated; true
// when it is to be searched by a call, with `in` its depth, threshold and
// leaf score; false when it is a leaf, whose result is in its line entry.
bool ChildNeedsSearch(Worker& w, int32_t p, const LineEntry& node, LineEntry& child, MoveKind kind, uint8_t bestKey,
                      NodeInput& in);

}  // namespace tolgar
