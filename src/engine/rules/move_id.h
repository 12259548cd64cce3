// A move's name outside the list it was generated in: its squares and its
// promotion, a castling named as the king taking its own rook. Within any
// position these name at most one legal or pseudo-legal move (in Chess960 a
// castling and a plain king step may share the king's squares, never the
// rook's), so a name kept from another position (the table's, a killer's, a
// line's) is checked by finding it in the list of the position at hand; the
// move's kind (en passant, a double step) is then the list's.
#pragma once

#include <cstdint>

#include "engine/game/board.h"
#include "engine/game/types.h"

namespace tolgar {

// 16 bits: from (7 bits), to (7 bits), promotion (2 bits: knight, bishop,
// rook, queen; 0 for every other move). Every cell of a board of 8 x 8 or
// fewer squares lies below 128.
using MoveId = uint16_t;
constexpr MoveId kNoMoveId = 0;  // cell 0 is a wall: no move starts there
constexpr int kMoveIdCellBits = 7;
constexpr int kMoveIdCellMask = (1 << kMoveIdCellBits) - 1;
constexpr int kMoveIdPromotionShift = 2 * kMoveIdCellBits;

inline bool PromotionMove(const Move& move) { return move.type >= kKnight && move.type <= kQueen; }

// The name of the move from `from` to `to` with `promotion` (0, or the
// piece less a knight); a castling's `to` is its rook's cell.
inline MoveId MoveIdOfCells(int from, int to, int promotion = 0) {
  return static_cast<MoveId>((from & kMoveIdCellMask) | (to & kMoveIdCellMask) << kMoveIdCellBits |
                             promotion << kMoveIdPromotionShift);
}

inline MoveId MoveIdOf(const Move& move) {
  const int promotion = PromotionMove(move) ? move.type - kKnight : 0;
  int to = move.to;
  if (move.type == kCastleKingSide || move.type == kCastleQueenSide)
    to = board.rookHome[move.piece < 0 ? 1 : 0][move.type == kCastleKingSide ? 0 : 1];
  return MoveIdOfCells(move.from, to, promotion);
}

inline int MoveIdFrom(MoveId id) { return id & kMoveIdCellMask; }
inline int MoveIdTo(MoveId id) { return id >> kMoveIdCellBits & kMoveIdCellMask; }

// The place of the named move in list[0 .. count), or -1 when the list has none.
inline int32_t FindMoveId(const Move* list, int32_t count, MoveId id) {
  if (id == kNoMoveId) return -1;
  for (int32_t i = 0; i < count; ++i)
    if (MoveIdOf(list[i]) == id) return i;
  return -1;
}

}  // namespace tolgar
