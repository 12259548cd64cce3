// One node of the modern search: Search (depth left) and Quiescence (captures
// and promotions, or every evasion in check). Each node generates its own
// moves into its own ply record, probes the table for itself, and answers its
// value from its own side's view; the parent only makes the move, picks the
// child's depth and window, calls and unmakes.
#pragma once

#include <cstdint>

#include "engine/game/types.h"
#include "engine/search/modern/state.h"

namespace tolgar {
struct Worker;
}

namespace tolgar::modern {

enum class NodeKind : uint8_t { kPv, kNonPv };

// The value of the search position, whose side to move is at `ply` from the
// root, searched `depth` plies deep within (alpha, beta). `cutNode`: a cut-off
// is expected here. A stopped search answers 0, which nobody reads.
int32_t Search(Worker& w, int32_t alpha, int32_t beta, int32_t depth, int32_t ply, NodeKind kind, bool cutNode);
int32_t Quiescence(Worker& w, int32_t alpha, int32_t beta, int32_t ply, NodeKind kind);

// Making a move of the search and taking it back; `ply` is the node it is
// made from, whose record keeps the undo.
void MakeSearchMove(Worker& w, int32_t ply, const Move& move);
void UnmakeSearchMove(Worker& w, int32_t ply);
// Whether the move just made (from ply `ply`) left its mover's king attacked.
bool MoveLeftKingAttacked(Worker& w, int32_t ply, const Move& move);
// The late-move reductions, built once.
void InitReductions();

}  // namespace tolgar::modern
