// What SearchNode does at ply 1: which root moves are tried, the window each
// is searched with, how its result is taken and when it is searched again.
#pragma once

#include <cstdint>

#include "engine/search/search.h"

namespace tolgar {

struct Worker;

// The steps SearchNode runs at ply 1. RootBeforeMove tells whether a root
// move is tried; RootAfterMove ends the root node's move loop on a stop.
enum class RootMove : uint8_t { kTry, kPass };
RootMove RootBeforeMove(Worker& w, int32_t n);
void RootWindow(Worker& w, int32_t n);
MoveLoop RootAfterMove(Worker& w, int32_t n, bool searched);
void RootNodeExit(Worker& w);

}  // namespace tolgar
