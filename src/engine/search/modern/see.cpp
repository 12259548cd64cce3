#include "engine/search/modern/see.h"

#include <algorithm>

#include "engine/game/board.h"
#include "engine/rules/move_id.h"

namespace tolgar::modern {

namespace {

// Cells a capture sequence has emptied, over the cells of the board.
struct Gone {
  uint64_t bits[kBoardCells / 64] = {};
  bool Has(int cell) const { return (bits[cell >> 6] >> (cell & 63) & 1) != 0; }
  void Add(int cell) { bits[cell >> 6] |= uint64_t{1} << (cell & 63); }
};

inline int Kind(int code) { return code < 0 ? -code : code; }
inline int SideOf(int code) { return code < 0 ? 1 : 0; }

// The piece on a cell as the exchange sees it: emptied cells hold nothing.
inline int CodeAt(const Position& p, const Gone& gone, int cell) { return gone.Has(cell) ? kEmpty : p.board[cell]; }

struct Attacker {
  int cell = 0;
  int kind = 0;  // 0: none
};

// The cheapest piece of `side` that attacks `target`, looking through the
// cells already emptied (so x-rays join in).
Attacker Cheapest(const Position& p, const Gone& gone, int target, int side) {
  const int s = board.stride;
  const int sign = side == 0 ? 1 : -1;
  Attacker best;
  auto consider = [&](int cell, int kind) {
    if (best.kind == 0 || kSeeValue[kind] < kSeeValue[best.kind]) best = Attacker{cell, kind};
  };
  // Pawns: side 0 moves towards higher cells.
  const int back = side == 0 ? -s : s;
  for (int d : {back - 1, back + 1}) {
    const int c = target + d;
    if (CodeAt(p, gone, c) == sign * kPawn) return Attacker{c, kPawn};
  }
  for (int d : {2 * s - 1, 2 * s + 1, s - 2, s + 2, -s - 2, -s + 2, -2 * s - 1, -2 * s + 1}) {
    const int c = target + d;
    if (c < 0 || c >= kBoardCells) continue;
    if (CodeAt(p, gone, c) == sign * kKnight) {
      consider(c, kKnight);
      break;
    }
  }
  auto slide = [&](int d, int a, int b) {
    for (int c = target + d; c >= 0 && c < kBoardCells; c += d) {
      const int code = CodeAt(p, gone, c);
      if (code == kEmpty) continue;
      if (code == kWall) return;
      if (SideOf(code) == side && (Kind(code) == a || Kind(code) == b || Kind(code) == kQueen)) consider(c, Kind(code));
      return;
    }
  };
  if (best.kind == 0 || best.kind > kBishop)
    for (int d : {s - 1, s + 1, -s - 1, -s + 1}) slide(d, kBishop, kBishop);
  if (best.kind == 0 || best.kind > kRook)
    for (int d : {s, -s, 1, -1}) slide(d, kRook, kRook);
  if (best.kind == 0)
    for (int d : {s - 1, s + 1, -s - 1, -s + 1, s, -s, 1, -1}) {
      const int c = target + d;
      if (CodeAt(p, gone, c) == sign * kKing) consider(c, kKing);
    }
  return best;
}

// The gains of the exchange, each side taking as long as it may; answers the
// result of the best stopping point for the mover.
int32_t Exchange(const Position& p, const Move& move) {
  const int target = move.to;
  const int mover = SideOf(move.piece);
  int32_t gain[40];
  int32_t depth = 0;
  const int captured = move.type == kEnPassant ? kPawn : Kind(move.captured);
  int onSquare = PromotionMove(move) ? move.type : Kind(move.piece);
  gain[0] = kSeeValue[captured] + (PromotionMove(move) ? kSeeValue[move.type] - kSeeValue[kPawn] : 0);
  Gone gone;
  gone.Add(move.from);
  if (move.type == kEnPassant) gone.Add(target > move.from ? target - board.stride : target + board.stride);
  int side = 1 - mover;
  while (depth < 38) {
    const Attacker a = Cheapest(p, gone, target, side);
    if (a.kind == 0) break;
    // A king takes only where nothing takes it back.
    if (a.kind == kKing && Cheapest(p, gone, target, 1 - side).kind != 0) break;
    ++depth;
    gain[depth] = kSeeValue[onSquare] - gain[depth - 1];
    onSquare = a.kind;
    gone.Add(a.cell);
    side = 1 - side;
  }
  // Back from the last capture: each side stops where going on would cost.
  for (; depth > 0; --depth) gain[depth - 1] = -std::max(-gain[depth - 1], gain[depth]);
  return gain[0];
}

}  // namespace

int32_t StaticExchange(const Position& position, const Move& move) {
  // Castling moves a king and a rook onto squares the generator found safe.
  if (move.type == kCastleKingSide || move.type == kCastleQueenSide) return 0;
  return Exchange(position, move);
}

bool ExchangeAtLeast(const Position& position, const Move& move, int32_t threshold) {
  if (move.type == kCastleKingSide || move.type == kCastleQueenSide) return threshold <= 0;
  // Whatever the exchange goes on to do, the mover may stop after the first
  // capture or after the first recapture of its piece: the result is at least
  // the smaller of the two, and often that settles the bound with no search.
  const int captured = move.type == kEnPassant ? kPawn : Kind(move.captured);
  const bool promotion = PromotionMove(move);
  const int32_t first = kSeeValue[captured] + (promotion ? kSeeValue[move.type] - kSeeValue[kPawn] : 0);
  const int32_t retaken = first - kSeeValue[promotion ? move.type : Kind(move.piece)];
  if (first >= threshold && retaken >= threshold) return true;
  return Exchange(position, move) >= threshold;
}

}  // namespace tolgar::modern
