// The key and move code of the Polyglot book format, which most GUIs read
// and Debian's `polyglot make-book` writes.
#pragma once

#include <cstdint>

#include "engine/game/types.h"

namespace tolgar {

constexpr int kPolyglotRandomCount = 781;
// Where the numbers of the castling rights, the en-passant files and the
// side to move start; a piece's number is 64 * (2 * (kind - 1) + White) +
// 8 * rank + file.
constexpr int kPolyglotCastlingBase = 768;
constexpr int kPolyglotEnPassantBase = 772;
constexpr int kPolyglotTurn = 780;

extern const uint64_t kPolyglotRandoms[kPolyglotRandomCount];

// Whether the game is one a Polyglot key can name: 8 x 8 standard chess
// with its rules and castling homes, not Chess960. A book of that format answers
// in no other game.
bool PolyglotGame();
// The position's Polyglot key. The en-passant file counts only when a pawn
// of the side to move stands beside the pawn that just passed it. False, and
// no key, for a position holding a piece the format has no number for; call
// only while PolyglotGame() holds.
bool PolyglotKey(const Position& position, uint64_t& key);

// The 16 bits of a move as a book entry stores it: to file, to rank, from
// file, from rank (3 bits each, from the lowest), then the promotion (1
// knight .. 4 queen). Castling is the king taking its own rook (e1h1).
uint16_t PolyglotMoveCode(const Move& move);

}  // namespace tolgar
