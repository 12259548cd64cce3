// Writing the moves of the side to move in standard chess, one by one
// and piece by piece in the general walk's order, so that the list comes
// out as the general passes write it; the keys read the opponent's map.
#pragma once

#include "engine/eval/weights.h"
#include "engine/rules/move_record.h"
#include "engine/rules/standard_plan.h"
#include "engine/rules/standard_sets.h"

namespace tolgar::generation::standard {

template <int S>
struct MoveWriter : SideView {
  const int16_t* material = EvalWeights::kMaterial;
  const uint8_t* centre = weights.centre;
  const uint8_t* theirMap = nullptr;
  Move* write = nullptr;
  int epCell = 0;

  MoveWriter(const Position& position, const PieceSets& s, Squares attacked) : SideView(position, s, S, attacked) {}

  static int D(int i) { return kDirs[S][i]; }
  static int Rel(int code) { return S == 0 ? code : -code; }

  [[gnu::always_inline]] void Record(int from, int to, int piece, int8_t type = kOrdinary) {
    RecordMove(from, to, piece, b[to], type);
  }

  // `content` is what the move takes: a castling king may land where its own
  // rook stands and takes nothing.
  [[gnu::always_inline]] void RecordMove(int from, int to, int piece, int content, int8_t type) {
    const uint8_t key = OrderingKey(material, Rel(piece), -Rel(content), theirMap[to], centre[from], centre[to], type);
    StoreMove(write++, PackMove(key, from, to, piece, content, type));
  }

  [[gnu::always_inline]] void RecordPromotions(int from, int to, int piece) {
    for (int8_t t = kQueen; t >= kKnight; --t) Record(from, to, piece, t);
  }

  // With kCapturesOnly the quiet moves but promotions keep their places and
  // are left as they are (zero records), as for WriteTriedMoves.
  template <bool kCapturesOnly>
  void PawnMoves(int from, int piece) {
    for (int i = 0; i < 2; ++i) {
      const int t = from + D(i);
      const int c = b[t];
      if (c == kWall) continue;
      if (Rel(c) < 0) {
        if (kZone[S] & Bit(SquareOfCell(t)))
          RecordPromotions(from, t, piece);
        else
          Record(from, t, piece);
      } else if (c == kEmpty && t == epCell) {
        Record(from, t, piece, kEnPassant);
      }
    }
    const int t = from + D(kForward);
    if (b[t] != kEmpty) return;
    if (kZone[S] & Bit(SquareOfCell(t))) {
      RecordPromotions(from, t, piece);
      return;
    }
    const bool twice = (kBand[S] & Bit(SquareOfCell(t))) && b[t + D(kForward)] == kEmpty;
    if constexpr (kCapturesOnly) {
      write += twice ? 2 : 1;
      return;
    }
    Record(from, t, piece);
    if (twice) Record(from, t + D(kForward), piece, kDoubleStep);
  }

  template <bool kCapturesOnly>
  void KnightMoves(int from, int piece) {
    for (int i = kFirstKnightJump; i <= kLastKnightJump; ++i) {
      const int t = from + D(i);
      const int c = b[t];
      if (c == kWall || Rel(c) > 0) continue;
      if (kCapturesOnly && c == kEmpty)
        ++write;
      else
        Record(from, t, piece);
    }
  }

  // Along each line, nearest square first: the empty squares, then the
  // piece taken at the end, if any. The keys are OrderingKey's, worked out
  // with what is fixed for the piece taken out of the loop.
  template <bool kCapturesOnly>
  void SliderMoves(int sq, int piece, int kind, int first, int last) {
    const int from = kTables.cell[sq];
    const int vm = material[kind];
    const int quietAttacked = kKeyQuietBase - vm / kKeyMaterialDivisor;
    const int quietFree = kKeyQuietBase - centre[from];
    const uint64_t base = PackMove(0, from, 0, piece, kEmpty, kOrdinary);
    for (int i = first; i <= last; ++i) {
      const int line = kLineOrder.line[S][i];
      int blocker;
      const Squares targets = Reach(line, sq, occupied, blocker) & ~own;
      Squares quiet = targets & sets.empty;
      if (kCapturesOnly) {
        write += Count(quiet);
      } else if (kLineSteps[line] > 0) {
        for (; quiet != 0; quiet &= quiet - 1) QuietRecord(base, Lowest(quiet), quietAttacked, quietFree);
      } else {
        for (; quiet != 0; quiet ^= Bit(Highest(quiet))) QuietRecord(base, Highest(quiet), quietAttacked, quietFree);
      }
      if ((targets & enemy) != 0) CaptureRecord(base, blocker, vm);
    }
  }

  [[gnu::always_inline]] void QuietRecord(uint64_t base, int sq, int quietAttacked, int quietFree) {
    const int to = kTables.cell[sq];
    const int attackers = theirMap[to];
    const int key = attackers != 0 ? quietAttacked - 2 * attackers : quietFree + centre[to];
    StoreMove(write++, base | PackMove(key, 0, to, 0, kEmpty, kOrdinary));
  }

  [[gnu::always_inline]] void CaptureRecord(uint64_t base, int sq, int vm) {
    const int to = kTables.cell[sq];
    const int vc = material[sets.kindAt[sq]];
    const int key = kKeyCaptureBase + (theirMap[to] != 0 ? (vc - vm) / kKeyMaterialDivisor : vc / kKeyMaterialDivisor);
    StoreMove(write++, base | PackMove(key, 0, to, 0, sets.code[sq], kOrdinary));
  }

  template <bool kCapturesOnly>
  void KingMoves(int from, int piece) {
    const bool attacked = theirMap[from] > 0;
    for (int i = 0; i < kKingSteps; ++i) {
      const int t = from + D(i);
      const int c = b[t];
      if (c == kWall || Rel(c) > 0 || theirMap[t] > 0) continue;
      if (kCapturesOnly && c == kEmpty)
        ++write;
      else
        Record(from, t, piece);
      if (c != kEmpty || attacked) continue;
      if (const int8_t type = CastlingAfterStep(st, S, i)) {
        Castle<kCapturesOnly>(t + D(i), RookNeighbour(S, type), type, piece, from);
      }
    }
    if (board.anyFileCastling && !attacked) [[unlikely]] {
      AnyFileCastle<kCapturesOnly>(1, kCastleQueenSide, piece, from);
      AnyFileCastle<kCapturesOnly>(0, kCastleKingSide, piece, from);
    }
  }

  // A quiet king move to its square, whatever stands there now.
  template <bool kCapturesOnly>
  void AnyFileCastle(int wing, int8_t type, int piece, int from) {
    if (!AnyFileCastleOpen<S>(wing)) return;
    if (kCapturesOnly) {
      ++write;
      return;
    }
    RecordMove(from, board.castlingPaths[S][wing].kingTo, piece, kEmpty, type);
  }

  template <bool kCapturesOnly>
  void Castle(int to, int rookNeighbour, int8_t type, int piece, int from) {
    if (theirMap[to] != 0 || b[to] != kEmpty || b[rookNeighbour] != kEmpty) return;
    if (kCapturesOnly)
      ++write;
    else
      Record(from, to, piece, type);
  }

  template <bool kCapturesOnly>
  void PieceMoves(int sq, int piece) {
    const int from = kTables.cell[sq];
    switch (Rel(piece)) {
      case kPawn:
        PawnMoves<kCapturesOnly>(from, piece);
        break;
      case kKnight:
        KnightMoves<kCapturesOnly>(from, piece);
        break;
      case kBishop:
        SliderMoves<kCapturesOnly>(sq, piece, kBishop, 0, 3);
        break;
      case kRook:
        SliderMoves<kCapturesOnly>(sq, piece, kRook, 4, 7);
        break;
      case kQueen:
        SliderMoves<kCapturesOnly>(sq, piece, kQueen, 0, 7);
        break;
      default:
        KingMoves<kCapturesOnly>(from, piece);
        break;
    }
  }

  // The mover's pieces in the general walk's order, so that the moves come
  // out in the same order. Answers one past the last move written.
  Move* WriteMoves(Move* start, const uint8_t* opponentMap) {
    Begin(start, opponentMap);
    Walk([this](int sq, int piece) { PieceMoves<false>(sq, piece); });
    return write;
  }

  // The same list as far as a search whose threshold is `threshold` tries
  // it: the moves that cannot reach the threshold keep their places as zero
  // records, which the caller has laid down. Most pieces have no move worth
  // trying and are passed over by their count of moves; of the others
  // mostly only the captures are written. A capture's key asks only whether
  // its square is attacked, so the opponent's counts are worked out only
  // for quiet moves, promotions and en passant.
  int WriteTriedMoves(Move* start, uint8_t* map, int threshold, MoveSpan* spans) {
    TriedPlan plan;
    ThresholdPlanner<S>(*this).Plan(plan, threshold);
    if (plan.whole != 0 || st.epSquare != 0) {
      CountAttacks<1 - S>(sets).Store(map);
    } else {
      Counter attacked;
      attacked.plane[0] = theirs;
      attacked.Store(map);
    }
    Begin(start, map);
    // Where each piece's moves start, and the pieces to write in list
    // order: a walk with no branch per piece.
    const Squares walked = plan.whole | plan.captures;
    uint16_t place[kSquares];
    uint8_t toWrite[kSquares];
    int next = 0;
    int pieces = 0;
    Walk([&](int sq, int) {
      place[sq] = static_cast<uint16_t>(next);
      next += plan.moves[sq];
      toWrite[pieces] = static_cast<uint8_t>(sq);
      pieces += static_cast<int>((walked >> sq) & 1);
    });
    for (int i = 0; i < pieces; ++i) {
      const int sq = toWrite[i];
      write = start + place[sq];
      if ((plan.whole & Bit(sq)) != 0)
        PieceMoves<false>(sq, b[kTables.cell[sq]]);
      else
        PieceMoves<true>(sq, b[kTables.cell[sq]]);
      spans[i] = MoveSpan{place[sq], static_cast<uint16_t>(write - start)};
    }
    write = start + next;
    return pieces;
  }

  void Begin(Move* start, const uint8_t* opponentMap) {
    theirMap = opponentMap;
    write = start;
    epCell = st.epSquare;
  }

  template <class Visit>
  void Walk(Visit visit) {
    constexpr int kLast = kFiles - 1;
    for (int i = 0; i <= kLast; ++i) {
      const int rank = S == 0 ? kLast - i : i;
      const int half = rank >= kFiles / 2 ? 1 : 0;
      unsigned places = kRankPlaces.bits[half][(own >> (kFiles * rank)) & 0xff];
      while (places != 0) {
        int place;
        if (S == 0) {
          place = std::countr_zero(places);
          places &= places - 1;
        } else {
          place = std::bit_width(places) - 1;
          places ^= 1u << place;
        }
        const int sq = rank * kFiles + kRankFiles[half][place];
        visit(sq, b[kTables.cell[sq]]);
      }
    }
  }
};

}  // namespace tolgar::generation::standard
