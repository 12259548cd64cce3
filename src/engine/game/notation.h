// Squares, pieces and moves as text, and squares and pieces read back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/game/types.h"

namespace tolgar {

// File letter and rank number: "e4", "a10".
std::string SquareText(int square);
// Upper case for both sides; "0" for empty, "_" for a wall, "?" for anything unknown.
std::string PieceLetter(int code);
// Long coordinate form: "e2e4", "e7e8q", "N@e4", "--" for the null move.
std::string MoveText(const Move& move);
// Square named by the first two characters, clamped to the board; 0 when they name none.
int ParseSquare(std::string_view text);
// Piece letter text at the 1-based position, which advances past it; lower case
// gives side 1's (negative) code. 0 when nothing matches.
PieceCode ParsePiece(std::string_view text, int32_t& pos);

}  // namespace tolgar
