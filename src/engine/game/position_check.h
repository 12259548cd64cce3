// What makes a position read from text a playable game.
#pragma once

#include <string>

#include "engine/game/types.h"

namespace tolgar {

// Drops each castling right whose king or rook is not on its home square, and
// an en-passant square that no double step of the opponent can have left.
// Returns one line (ending in "\n") per change, leaving out dropped rights
// when `rightsGiven` is false (they came from the start position, not from
// the text). Keys are left to the caller.
std::string FitCastlingAndEnPassant(Position& position, bool rightsGiven);

// Empty when each side has exactly one king, otherwise which side has not.
std::string KingsRefusal(const Position& position);
// "white" or "black", as the notes name a side.
const char* SideName(int side);

}  // namespace tolgar
