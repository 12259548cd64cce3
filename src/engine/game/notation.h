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
// Castling is written with the king's squares (e1g1) in standard chess, and
// as the king taking its own rook (e1h1, b1a1) with the option UCI_Chess960
// on or where the king does not start on the middle file with its rook in
// the corner: there the king's squares could name a plain king step as well.
std::string MoveText(const Move& move);
bool IsCastlingMove(const Move& move);
// The square a castling move's text names after the king's square.
int CastlingTextTarget(const Move& move);
// Square named by the first two characters, clamped to the board; 0 when they name none.
int ParseSquare(std::string_view text);
// Piece letter text at the 1-based position, which advances past it; lower case
// gives side 1's (negative) code. 0 when nothing matches.
PieceCode ParsePiece(std::string_view text, int32_t& pos);

}  // namespace tolgar
