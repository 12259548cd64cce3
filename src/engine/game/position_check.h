// What makes a position read from text a playable game.
#pragma once

#include <string>

#include "engine/game/types.h"

namespace tolgar {

struct Worker;

// Drops each castling right whose king or rook is not on its home square, and
// an en-passant square that no double step of the opponent can have left.
// Returns one line (ending in "\n") per change, leaving out dropped rights
// when `rightsGiven` is false (they came from the start position, not from
// the text). Keys are left to the caller.
std::string FitCastlingAndEnPassant(Position& position, bool rightsGiven);

// Empty when the position can be played, otherwise why not: a side without
// exactly one king (where kings are royal), or the side not to move in check,
// whose king could be taken.
std::string PositionRefusal(Worker& w, const Position& position);

}  // namespace tolgar
