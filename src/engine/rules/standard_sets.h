// What the standard-chess passes share: tables of the 8 x 8 board built at
// compile time, attack counts of whole sets, the reach of the line pieces,
// and a side's view of the pieces as sets. The survey, the move writer and
// the threshold planner are each built on these.
#pragma once

#include <algorithm>
#include <cstring>

#include "engine/game/board.h"
#include "engine/rules/bitboards.h"
#include "engine/rules/generator_parts.h"
#include "engine/rules/pass_state.h"

namespace tolgar::generation::standard {

using namespace bitboards;

// The direction tables set-up builds for 8 x 8, known at compile time.
inline constexpr DirectionTables kEightByEight = BuildDirectionTables(kFiles, kFiles, kStride, kFirstCell);
inline constexpr const int16_t (&kDirs)[2][kDirections] = kEightByEight.side;
constexpr int kKingSteps = 8;
constexpr int kPromotionKinds = kQueen - kKnight + 1;
static_assert(kMaxMoveSpans >= kSquares, "a span for each piece a partial list writes");
constexpr int kPlanes = 5;  // no square is reached by more than 16 pieces of a side

// Per side: the rank a pawn promotes on, and the ranks from which a step
// forward may be followed by a second.
constexpr Squares kZone[2] = {Rank(7), Rank(0)};
constexpr Squares kBand[2] = {Rank(1) | Rank(2), Rank(5) | Rank(6)};

struct LineOrder {
  uint8_t line[2][8] = {};
  constexpr LineOrder() {
    for (int s = 0; s < 2; ++s) {
      for (int i = 0; i < 8; ++i) line[s][i] = static_cast<uint8_t>(LineIndex(kDirs[s][i]));
    }
  }
};
constexpr LineOrder kLineOrder;

// Eight bits to eight bytes of 0 or 1.
struct Spread {
  uint64_t bytes[256] = {};
  constexpr Spread() {
    for (int v = 0; v < 256; ++v) {
      for (int b = 0; b < 8; ++b) {
        if ((v >> b) & 1) bytes[v] |= uint64_t{1} << (8 * b);
      }
    }
  }
};
constexpr Spread kSpread;

// The walk of the general passes: side 0 from the last rank down, side 1 up;
// within a rank the upper half of the board goes outside in, the lower half
// centre out (side 1 reversed). kRankPlaces turns a rank's occupancy (bit =
// file) into bits by place in that order.
constexpr uint8_t kRankFiles[2][kFiles] = {{3, 4, 2, 5, 1, 6, 0, 7}, {7, 0, 6, 1, 5, 2, 4, 3}};

struct RankPlaceTable {
  uint8_t bits[2][256] = {};
  constexpr RankPlaceTable() {
    for (int half = 0; half < 2; ++half) {
      for (int mask = 0; mask < 256; ++mask) {
        for (int place = 0; place < kFiles; ++place) {
          if ((mask >> kRankFiles[half][place]) & 1) bits[half][mask] |= static_cast<uint8_t>(1 << place);
        }
      }
    }
  }
};
constexpr RankPlaceTable kRankPlaces;

// Attack counts of many squares at once, one bit plane per binary digit.
struct Counter {
  Squares plane[kPlanes] = {};

  void Add(Squares s) {
    for (int j = 0; j < kPlanes; ++j) {
      const Squares carry = plane[j] & s;
      plane[j] ^= s;
      s = carry;
    }
  }
  int At(int sq) const {
    int n = 0;
    for (int j = 0; j < kPlanes; ++j) n |= static_cast<int>((plane[j] >> sq) & 1) << j;
    return n;
  }
  // The lowest count among the squares of s.
  int Least(Squares s) const {
    int least = kPlanes << kPlanes;
    for (; s != 0; s &= s - 1) least = std::min(least, At(Lowest(s)));
    return least;
  }
  // Writes the counts into the board-array map; the two wall cells after
  // each row come out zero, as the general passes leave them.
  void Store(uint8_t* map) const {
    int planes = kPlanes;
    while (planes > 0 && plane[planes - 1] == 0) --planes;
    for (int r = 0; r < kFiles; ++r) {
      uint64_t row = 0;
      for (int j = 0; j < planes; ++j) row += kSpread.bytes[(plane[j] >> (kFiles * r)) & 0xff] << j;
      uint8_t* cells = map + kFirstCell + r * kStride;
      std::memcpy(cells, &row, sizeof row);
      if (r + 1 < kFiles) cells[kFiles] = cells[kFiles + 1] = 0;
    }
  }
};

template <int S>
Squares Forward(Squares s) {
  return S == 0 ? s << kFiles : s >> kFiles;
}

// The centre weight of a square, as the evaluation's table has it for 8 x 8:
// 1 on the edge up to 4 in the middle, and the squares of each weight.
constexpr int kCentreWeights = 4;
struct Rings {
  uint8_t centre[kSquares] = {};
  Squares of[kCentreWeights + 1] = {};
  constexpr Rings() {
    for (int sq = 0; sq < kSquares; ++sq) {
      const int f = sq % kFiles, r = sq / kFiles;
      const int dx = f <= 3 ? f : 7 - f, dy = r <= 3 ? r : 7 - r;
      centre[sq] = static_cast<uint8_t>(1 + (dx < dy ? dx : dy));
      of[centre[sq]] |= Bit(sq);
    }
  }
};
constexpr Rings kRings;

// Centre weight of the most central square of a non-empty set.
inline int MostCentral(Squares s) {
  if ((s & kRings.of[4]) != 0) return 4;
  if ((s & kRings.of[3]) != 0) return 3;
  return (s & kRings.of[2]) != 0 ? 2 : 1;
}

// Victims by falling value: the best capture of a set is of its first kind.
constexpr int kVictimOrder[kChessKinds] = {kQueen, kRook, kKing, kKnight, kBishop, kPawn};
// No quiet move without a promotion has a key above the first; none onto an
// attacked square one above the second.
constexpr int kBestQuietKey = kKeyQuietBase + 3;
constexpr int kBestAttackedQuietKey = kKeyQuietBase - 5;

// What a slider reaches along the lines first to last of kDirs, whose
// diagonals come before the straight lines; each family is looked up whole.
inline Squares FamilyReach(int sq, int first, int last, Squares occupied) {
  constexpr int kFirstStraight = 4;
  Squares reach = 0;
  if (first < kFirstStraight) reach |= DiagonalReach(sq, occupied);
  if (last >= kFirstStraight) reach |= StraightReach(sq, occupied);
  return reach;
}

// The square behind each enemy king a slider attacks, which that king must
// not step onto. Taking a single attacked king off the board lengthens only
// its own line, and the first square gained is the one next to the king.
template <int S>
[[gnu::noinline]] Squares Behind(int sq, int first, int last, Squares occupied, Squares attacked, Squares reach) {
  if ((attacked & (attacked - 1)) == 0) {
    return FamilyReach(sq, first, last, occupied ^ attacked) & ~reach & kTables.king[Lowest(attacked)];
  }
  // Several kings, which only a set-up position holds: line by line.
  Squares behind = 0;
  for (int i = first; i <= last; ++i) {
    const int line = kLineOrder.line[S][i];
    int blocker;
    if ((Reach(line, sq, occupied, blocker) & attacked) == 0) continue;
    const Squares beyond = kTables.ray[line][blocker];
    if (beyond != 0) behind |= Bit(kLineSteps[line] > 0 ? Lowest(beyond) : Highest(beyond));
  }
  return behind;
}

template <int S>
Squares SliderReach(int sq, int first, int last, Squares occupied, Squares enemyKings, Squares& behind) {
  const Squares reach = FamilyReach(sq, first, last, occupied);
  const Squares attacked = reach & enemyKings;
  if (attacked != 0) [[unlikely]]
    behind = Behind<S>(sq, first, last, occupied, attacked, reach);
  return reach;
}

template <int S>
Squares TowardFileA(Squares pawns) {
  return S == 0 ? (pawns & ~kFileA) << 7 : (pawns & ~kFileA) >> 9;
}
template <int S>
Squares TowardFileH(Squares pawns) {
  return S == 0 ? (pawns & ~kFileH) << 9 : (pawns & ~kFileH) >> 7;
}

// Side S's attack counts square by square: for the maps, and for the few
// keys that depend on how often a square is attacked.
template <int S>
Counter CountAttacks(const PieceSets& sets) {
  Counter counter;
  const Squares occupied = ~sets.empty;
  const Squares enemyKings = sets.kind[1 - S][kKing];
  counter.Add(TowardFileA<S>(sets.kind[S][kPawn]));
  counter.Add(TowardFileH<S>(sets.kind[S][kPawn]));
  for (Squares s = sets.kind[S][kKnight]; s != 0; s &= s - 1) counter.Add(kTables.knight[Lowest(s)]);
  for (Squares s = sets.kind[S][kKing]; s != 0; s &= s - 1) counter.Add(kTables.king[Lowest(s)]);
  constexpr int kLines[3][3] = {{kBishop, 0, 3}, {kRook, 4, 7}, {kQueen, 0, 7}};
  for (const auto& l : kLines) {
    for (Squares s = sets.kind[S][l[0]]; s != 0; s &= s - 1) {
      Squares behind = 0;
      counter.Add(SliderReach<S>(Lowest(s), l[1], l[2], occupied, enemyKings, behind));
      if (behind != 0) counter.Add(behind);
    }
  }
  return counter;
}

// One side's pass. The opponent's pass (kMover false) runs first and writes
// no move: it sees no attack counts of the other side. The mover's pass

// One side's view of the pieces: its own, the other side's, and the squares
// the other side attacks (known once the opponent's survey has run; zero
// before). The castling and en-passant rules live here, as the survey, the
// writer and the planner all ask them.
struct SideView {
  const PieceCode* b;
  const PieceSets& sets;
  const PositionState& st;
  Squares own;
  Squares enemy;
  Squares occupied;
  Squares theirs;

  SideView(const Position& position, const PieceSets& s, int side, Squares attacked)
      : b(position.board),
        sets(s),
        st(position.st),
        own(s.side[side]),
        enemy(s.side[1 - side]),
        occupied(~s.empty),
        theirs(attacked) {}

  static int CentreOf(int sq) { return kRings.centre[sq]; }

  // The en-passant target as a square when a pawn may take there, else -1.
  int EnPassantSquare() const {
    const int cell = st.epSquare;
    if (cell < kFirstCell || b[cell] != kEmpty) return -1;
    const int ep = SquareOfCell(cell);
    if (ep < 0 || ep >= kSquares || kTables.cell[ep] != cell) return -1;
    return ep;
  }

  // The squares the king of side S on sq castles onto, as the writer writes
  // them: from a square not attacked, over an empty one not attacked onto
  // another, next to the rook's empty neighbour.
  template <int S>
  Squares CastlingTargets(int sq) const {
    const bool kingSide = st.castling[CastleIndex(S, false)];
    const bool queenSide = st.castling[CastleIndex(S, true)];
    if ((!kingSide && !queenSide) || (theirs & Bit(sq)) != 0) return 0;
    if (board.anyFileCastling) [[unlikely]] {
      Squares targets = 0;
      if (AnyFileCastleOpen<S>(1)) targets |= Bit(SquareOfCell(board.castlingPaths[S][1].kingTo));
      if (AnyFileCastleOpen<S>(0)) targets |= Bit(SquareOfCell(board.castlingPaths[S][0].kingTo));
      return targets;
    }
    const Squares free = sets.empty & ~theirs;
    const int file = sq % kFiles;
    Squares targets = 0;
    if (kingSide && file < kFiles - 2 && (free & Bit(sq + 1)) != 0 && (free & Bit(sq + 2)) != 0 &&
        b[RookNeighbour(S, kCastleKingSide)] == kEmpty)
      targets |= Bit(sq + 2);
    if (queenSide && file > 1 && (free & Bit(sq - 1)) != 0 && (free & Bit(sq - 2)) != 0 &&
        b[RookNeighbour(S, kCastleQueenSide)] == kEmpty)
      targets |= Bit(sq - 2);
    return targets;
  }

  // Castling by the Chess960 rule, which also covers the standard array:
  // the path's squares empty but for the king and the rook, the king's
  // squares not attacked.
  template <int S>
  bool AnyFileCastleOpen(int wing) const {
    if (!st.castling[CastleIndex(S, wing == 1)]) return false;
    const CastlingPath& path = board.castlingPaths[S][wing];
    return (path.emptySet & ~sets.empty) == 0 && (path.safeSet & theirs) == 0;
  }
};

}  // namespace tolgar::generation::standard
