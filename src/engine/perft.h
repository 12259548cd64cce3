// Perft: the leaf count of the legal-move tree, every level filtered by
// FilterLegalMoves exactly as the root is, so it checks generation, making
// moves and the legality filter together.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/game/types.h"

namespace tolgar {

struct Worker;

// The leaves `depth` plies below the search position of `w`; 1 for depth
// 0. The lists are written from w.pos.rootMoves on; the position is left
// as found.
uint64_t Perft(Worker& w, int depth);
// The same, with `each` told every legal root move and its own count, in
// the order of the legal list.
uint64_t PerftByRootMove(Worker& w, int depth, const std::function<void(const Move&, uint64_t)>& each);

}  // namespace tolgar
