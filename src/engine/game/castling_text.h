// The castling field of a position text: KQkq read as X-FEN (the outermost
// rook on that side of the king) and file letters as Shredder-FEN.
#pragma once

#include <string>
#include <string_view>

#include "engine/game/types.h"

namespace tolgar {

// A letter the castling field may hold on the current board: K, Q, k, q, or
// a file letter of the board in either case.
bool IsCastlingFieldLetter(char c);
// Sets the position's rights from the field's letters and ties each to its
// rook: the board's castling homes become the king's and the rooks' squares.
// A right that names no rook of its side on the back rank, or a second one
// on a wing, is dropped with a note (one line ending in "\n" each); a right
// read as KQkq whose king or rook cannot be found keeps the standard homes,
// so that the position's check drops it.
std::string ReadCastlingField(Position& position, std::string_view letters);
// The field as it reads back the same: KQkq for rights on the standard
// homes, the rook's file letter otherwise, "-" for none.
std::string CastlingFieldText(const Position& position);

}  // namespace tolgar
