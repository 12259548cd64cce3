// A position written as position text (FEN), the form the parser reads.
#pragma once

#include <string>

#include "engine/game/types.h"

namespace tolgar {

// Board (walls "_", side 1 in lower case), side, castling (as the game's
// castling field is written), en-passant square, halfmove clock and move
// number, the number counting `pliesPlayed` plies made since the position's
// own number. Pieces in hand are not written.
std::string PositionTextOf(const Position& position, int32_t pliesPlayed);

}  // namespace tolgar
