// What the generator's two implementations share: the ordering key of a
// move, where a move list must end, and the results of a pair of passes.
#pragma once

#include <cstdint>

#include "engine/eval/weights.h"
#include "engine/game/board.h"
#include "engine/rules/generator.h"
#include "engine/rules/pass_state.h"

namespace tolgar::generation {

constexpr int kKeyCaptureBase = 128;
constexpr int kKeyQuietBase = 127;
constexpr int kKeyMaterialDivisor = 32;
constexpr int kMaxPromotion = 17;
// The move-count bonus of the side to move has an entry for each count up
// to this one, which also serves every larger count.
constexpr int kLastMobilityBonusEntry = kBoardCells - 1;
constexpr int kStandardWidth = 8;

// Whether the game's rules fit the standard-chess passes: 8 x 8, free
// captures, royal kings, promotion, no drops.
inline bool StandardRules() {
  return board.width == kStandardWidth && board.height == kStandardWidth && board.captureMode == 1 &&
         !game.opt.kingsNotRoyal && game.opt.promotionAllowed && !game.opt.dropsAllowed;
}

// Captures by the gain (by the value taken where the square is not
// defended), quiet moves onto attacked squares by how hard they are hit,
// other quiet moves toward the centre; a promotion adds its gain. The
// divisions truncate toward zero, and the key wraps to a byte.
[[gnu::always_inline]] inline uint8_t OrderingKey(const int16_t* material, int movingKind, int takenKind, int attackers,
                                                  int centreFrom, int centreTo, int type) {
  const int vm = material[movingKind];
  int key;
  if (takenKind != 0) {
    const int vc = material[takenKind];
    key = kKeyCaptureBase + (attackers != 0 ? (vc - vm) / kKeyMaterialDivisor : vc / kKeyMaterialDivisor);
  } else if (attackers != 0) {
    key = kKeyQuietBase - 2 * attackers - vm / kKeyMaterialDivisor;
  } else {
    key = kKeyQuietBase + centreTo - centreFrom;
  }
  if (type >= 1 && type <= kMaxPromotion) key += (material[type] - vm) / kKeyMaterialDivisor;
  return static_cast<uint8_t>(key);
}

// A side's bonus for each castling right it keeps.
[[gnu::always_inline]] inline int32_t CastlingRightsBonus(const PositionState& st, int side) {
  int32_t bonus = 0;
  if (st.castling[CastleIndex(side, false)]) bonus += kKingSideCastleBonus;
  if (st.castling[CastleIndex(side, true)]) bonus += kQueenSideCastleBonus;
  return bonus;
}

// The castling by the standard rule that a king's step in direction i
// onto an empty square leads on to: one file toward the king-side rook or
// toward the queen-side one, with that right kept; 0 for none. Chess960
// paths are written on their own.
[[gnu::always_inline]] inline int8_t CastlingAfterStep(const PositionState& st, int side, int i) {
  if (i == kFileUp && st.castling[CastleIndex(side, false)] && !board.anyFileCastling) return kCastleKingSide;
  if (i == kFileDown && st.castling[CastleIndex(side, true)] && !board.anyFileCastling) return kCastleQueenSide;
  return 0;
}

// The rook's neighbour toward the king, which a standard castling needs empty.
[[gnu::always_inline]] inline int RookNeighbour(int side, int8_t type) {
  return type == kCastleKingSide ? board.rookHome[side][0] - 1 : board.rookHome[side][1] + 1;
}

// The list of the root position has its own buffer.
inline Move* RoomEnd(SearchBoard& pos, Move* start) {
  if (start >= pos.rootMoves && start < pos.rootMoves + kRootMoveCapacity) {
    return pos.rootMoves + kRootMoveCapacity;
  }
  return pos.stack + kMoveStackCapacity;
}

struct PassResults {
  Move* write = nullptr;  // one past the last move of the list
  uint8_t bestKey = 0;
  int32_t opponentScore = 0;
  int32_t moverScore = 0;
  bool listWritten = true;  // false: the list and the maps await WritePendingMoves
};

// Standard chess on 8 x 8 from sets of squares. False, with no move or map
// written (the caller starts over with the general passes and their flags),
// when the board holds what only the general passes know: a wall
// on a playable square or a piece beyond the chess kinds, or a move list
// that would not fit its room. Without `withMoves` the list and the attack
// maps are left for WritePendingMoves.
bool RunStandardPasses(SearchBoard& pos, Generator& gen, StandardPassState& sets, PassResults& results, bool withMoves);
// Whether a pawn, knight or line piece of the side to move attacks a king
// of the other side, in standard chess with chess pieces only; false when
// the board holds what only the general passes know.
bool StandardKingAttacked(const Position& position, StandardPassState& sets);
// The guard of the search position's king of side `mover`; not known when
// the board holds what only the general passes know or several kings.
KingGuard StandardKingGuard(const Position& position, StandardPassState& sets, int mover);
// A generation's inCheck[side] found from the sets alone in standard
// chess: 1 or 0, or -1 when only a generation can tell.
int StandardInCheck(const Position& position, StandardPassState& sets, int side);
// Writes the list and the maps the last RunStandardPasses left, for the
// search position it saw. With a threshold above 0 only the pieces whose
// moves may reach it are written; the others' moves are zero records.
void WritePendingMoves(const Position& position, Generator& gen, StandardPassState& sets, int threshold);

}  // namespace tolgar::generation
