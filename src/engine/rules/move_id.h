// A move's name outside the list it was generated in: its squares and its
// promotion. Within any position these name at most one legal or pseudo-legal
// move, so a name kept from another position (the table's, a killer's, a
// line's) is checked by finding it in the list of the position at hand; the
// move's kind (castling, en passant, a double step) is then the list's.
#pragma once

#include <cstdint>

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

inline bool IsPromotion(const Move& move) { return move.type >= kKnight && move.type <= kQueen; }

inline MoveId MoveIdOf(const Move& move) {
  const int promotion = IsPromotion(move) ? move.type - kKnight : 0;
  return static_cast<MoveId>((move.from & kMoveIdCellMask) | (move.to & kMoveIdCellMask) << kMoveIdCellBits |
                             promotion << kMoveIdPromotionShift);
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
