// One walk over the pieces of both sides yields the move list, the attack
// maps and the static score: the opponent is walked first (nothing stored) so
// that the mover's king safety and ordering keys see its complete attack map.
#include "engine/rules/generator.h"

#include <bit>
#include <cstring>

#include "engine/eval/weights.h"
#include "engine/options/options.h"

namespace tolgar {

Generator generator;

namespace {

// Direction indices of the table in use.
constexpr int kForwardLeft = 0;
constexpr int kForwardRight = 1;
constexpr int kForward = 4;
constexpr int kFileDown = 5;  // one file toward file 0
constexpr int kFileUp = 6;    // one file toward the last file
constexpr int kFirstKnightJump = 8;
constexpr int kLastKnightJump = 15;
constexpr int kBandLow = 16;
constexpr int kBandHigh = 17;
constexpr int kZoneLow = 18;
constexpr int kZoneHigh = 19;

constexpr int kCompulsoryCapture = 2;
constexpr int kKeyCaptureBase = 128;
constexpr int kKeyQuietBase = 127;
constexpr int kKeyMaterialDivisor = 32;
constexpr int kHandBonusMinCount = 2;
constexpr int kHandBonusExtra = 100;
constexpr int kMaxPromotion = 17;
constexpr int kLastBonusEntry = kBoardCells - 1;

// Shogi kinds and the promotions they can make.
constexpr int kShogiPawn = 7;
constexpr int kShogiKnight = 8;
constexpr int kLance = 9;
constexpr int kSilver = 10;
constexpr int kGold = 11;
constexpr int kLastGoldLike = 15;
constexpr int kHorse = 16;
constexpr int kDragon = 17;
constexpr int8_t kShogiPawnPromotion = 12;
constexpr int8_t kShogiKnightPromotion = 13;
constexpr int8_t kSilverPromotion = 15;

constexpr int kSilverSteps[] = {0, 1, 2, 3, 4};
constexpr int kGoldSteps[] = {0, 1, 4, 5, 6, 7};

inline int Abs(int x) { return x < 0 ? -x : x; }

// What a pass needs to know about the game's rules, read at run time from
// the game options: any board size, drops, compulsory captures, kings that
// are not royal, no promotion.
template <int S>
struct AnyRules {
  static constexpr bool kStandardBoard = false;
  bool royal = !game.opt.kingsNotRoyal;
  bool promote = game.opt.promotionAllowed;
  bool drops = game.opt.dropsAllowed;
  bool moverStores = generator.storeFlag;
  uint8_t captureMode = static_cast<uint8_t>(board.captureMode);
  int d[kDirections];

  AnyRules() {
    for (int i = 0; i < kDirections; ++i) d[i] = board.directions[S][i];
  }
  int D(int i) const { return d[i]; }
};

// Standard chess on 8 x 8 (ten-cell rows: a wall column on each side) with
// royal kings, promotion, no drops, free captures, and a move list wanted:
// what nearly every search runs. Fixing these at compile time lets the
// compiler drop every test of a rule that this game never meets. The
// direction table is the one the board set-up builds for this size.
template <int S>
struct StandardRules {
  static constexpr bool kStandardBoard = true;
  static constexpr bool royal = true;
  static constexpr bool promote = true;
  static constexpr bool drops = false;
  static constexpr bool moverStores = true;
  static constexpr uint8_t captureMode = 1;
  static constexpr int16_t kDirs[2][kDirections] = {
      {9, 11, -11, -9, 10, -1, 1, -10, 19, 21, 8, 12, -12, -8, -21, -19, 31, 48, 91, 98},
      {-11, -9, 9, 11, -10, -1, 1, 10, -21, -19, -12, -8, 8, 12, 19, 21, 71, 88, 21, 28}};
  static constexpr int D(int i) { return kDirs[S][i]; }
};

constexpr int kStandardWidth = 8;
constexpr int kStandardStride = 10;
constexpr int kStandardFirstSquare = 21;

// The square list of 8 x 8 walks the ranks from the last down; within a rank
// the upper half goes outside in, the lower half centre out. kRankFiles gives
// the file of each place in a rank, kRankPlaces turns a rank's occupancy bits
// (bit = file) into bits by place, so the pieces can be taken in list order
// without looking at a single empty square.
constexpr uint8_t kRankFiles[2][kStandardWidth] = {{3, 4, 2, 5, 1, 6, 0, 7}, {7, 0, 6, 1, 5, 2, 4, 3}};

struct RankPlaceTable {
  uint8_t bits[2][256] = {};
  constexpr RankPlaceTable() {
    for (int half = 0; half < 2; ++half) {
      for (int mask = 0; mask < 256; ++mask) {
        for (int place = 0; place < kStandardWidth; ++place) {
          if ((mask >> kRankFiles[half][place]) & 1) bits[half][mask] |= static_cast<uint8_t>(1 << place);
        }
      }
    }
  }
};
constexpr RankPlaceTable kRankPlaces;

// Per side and rank, one bit per file holding a piece of that side.
struct Occupancy {
  uint8_t rank[2][kStandardWidth];
};

// Eight cells at once: the top bit of each byte tells whether the cell is
// nonzero; a gather by multiplication packs the eight top bits into a byte.
constexpr uint64_t kByteLow = 0x0101010101010101ull;
constexpr uint64_t kByteTop = kByteLow * 0x80;
constexpr uint64_t kByteRest = kByteLow * 0x7f;
constexpr uint64_t kGatherTops = 0x0102040810204080ull;

inline uint64_t NonzeroBytes(uint64_t v) { return (((v & kByteRest) + kByteRest) | v) & kByteTop; }
inline uint8_t PackTops(uint64_t tops) { return static_cast<uint8_t>(((tops >> 7) * kGatherTops) >> 56); }

Occupancy ReadOccupancy(const PieceCode* b) {
  static_assert(std::endian::native == std::endian::little, "cells are read eight at a time, file 0 lowest");
  Occupancy o;
  for (int r = 0; r < kStandardWidth; ++r) {
    uint64_t cells;
    std::memcpy(&cells, b + kStandardFirstSquare + r * kStandardStride, sizeof cells);
    const uint64_t black = cells & kByteTop;  // negative codes
    // Positive codes other than the wall code: a wall on a playable square only blocks.
    const uint64_t white = NonzeroBytes(cells) & ~cells & NonzeroBytes(cells ^ (kByteLow * kWall));
    o.rank[0][r] = PackTops(white);
    o.rank[1][r] = PackTops(black);
  }
  return o;
}

// The working state of one pass. It lives on the stack so that the compiler
// can keep it in registers: stores into the byte-typed move records and
// attack maps would otherwise force every global to be reloaded. The
// opponent's pass comes first, stores no move and sees an empty attack map
// of the mover; kOpponent lets the compiler drop what that pass cannot use.
template <int S, bool kOpponent, class Rules>
struct Pass {
  static constexpr int kSign = S == 0 ? 1 : -1;

  Rules rules;
  PieceCode* b;
  uint8_t* own;
  const uint8_t* theirs;
  const int16_t* material;
  const int16_t* threat;
  const int16_t* mobility;
  const uint8_t* centre;
  Move* base;
  Move* write;
  Move* end;
  int32_t score = 0;
  int pawnBonus;
  int epSquare;
  uint8_t capState = 0;
  uint8_t bestKey;
  bool kingTaken = false;

  static int Rel(PieceCode c) { return S == 0 ? c : -c; }
  int D(int i) const { return rules.D(i); }
  bool Storing() const { return !kOpponent && rules.moverStores; }
  int Theirs(int t) const { return kOpponent ? 0 : theirs[t]; }
  bool InZone(int t) const { return t >= D(kZoneLow) && t <= D(kZoneHigh); }

  [[gnu::always_inline]] uint8_t OrderingKey(int from, int to, PieceCode piece, PieceCode content, int8_t type) const {
    int vm = material[Abs(piece)];
    int key;
    if (content != kEmpty) {
      int vc = material[Abs(content)];
      key = kKeyCaptureBase + (Theirs(to) ? (vc - vm) / kKeyMaterialDivisor : vc / kKeyMaterialDivisor);
    } else if (int c = Theirs(to)) {
      key = kKeyQuietBase - 2 * c - vm / kKeyMaterialDivisor;
    } else {
      key = kKeyQuietBase + centre[to] - centre[from];
    }
    if (type >= 1 && type <= kMaxPromotion) key += (material[type] - vm) / kKeyMaterialDivisor;
    return static_cast<uint8_t>(key);
  }

  [[gnu::always_inline]] void Record(int from, int to, PieceCode piece, int8_t type = kOrdinary) {
    PieceCode content = b[to];
    if (content != kEmpty) {
      if (content == -kSign * kKing && rules.royal) kingTaken = true;
      if (capState == 0) {
        capState = rules.captureMode;
        if (capState == kCompulsoryCapture) write = base;  // quiet moves so far are void
      }
    } else if (capState == kCompulsoryCapture) {
      return;
    }
    if (!Storing() || write == end) return;
    uint8_t key = OrderingKey(from, to, piece, content, type);
    if (key > bestKey) bestKey = key;
    Move& m = *write++;
    m.key = key;
    m.from = static_cast<uint8_t>(from);
    m.to = static_cast<uint8_t>(to);
    m.piece = piece;
    m.captured = content;
    m.type = type;
    m.check = 0;
  }

  [[gnu::always_inline]] void RecordPromotions(int from, int to, PieceCode piece) {
    for (int8_t t = rules.royal ? kQueen : kKing; t >= kKnight; --t) {
      Record(from, to, piece, t);
    }
  }

  // Attack count, then a move unless an own piece stands there. Answers the
  // relative content; a wall answers kWall (positive, like an own piece).
  [[gnu::always_inline]] int Visit(int from, int to, PieceCode piece) {
    PieceCode c = b[to];
    if (c == kWall) return kWall;
    ++own[to];
    int r = Rel(c);
    if (r <= 0) Record(from, to, piece);
    return r;
  }

  // A shogi step: the promotion, where the piece has one, before the plain move.
  [[gnu::always_inline]] int VisitPromoting(int from, int to, PieceCode piece, int8_t promotion) {
    PieceCode c = b[to];
    if (c == kWall) return kWall;
    ++own[to];
    int r = Rel(c);
    if (r <= 0) {
      if (rules.promote && InZone(to)) {
        Record(from, to, piece, promotion);
      }
      Record(from, to, piece);
    }
    return r;
  }

  [[gnu::always_inline]] void Pawn(int from, PieceCode piece) {
    for (int i = kForwardLeft; i <= kForwardRight; ++i) {
      int t = from + D(i);
      PieceCode c = b[t];
      if (c == kWall) continue;
      ++own[t];
      int r = Rel(c);
      if (r < 0) {
        if (rules.promote && InZone(t)) RecordPromotions(from, t, piece);
        else Record(from, t, piece);
        score += threat[-r];
      } else if (r == 0 && t == epSquare) {
        Record(from, t, piece, kEnPassant);
      } else if (c == piece) {
        score += pawnBonus;
      }
    }
    int t = from + D(kForward);
    if (b[t] == kEmpty) {
      if (rules.promote && InZone(t)) {
        RecordPromotions(from, t, piece);
        score += 2 * material[kPawn];
      } else {
        score += mobility[kPawn];
        Record(from, t, piece);
        int t2 = t + D(kForward);
        if (t >= D(kBandLow) && t <= D(kBandHigh) && b[t2] == kEmpty) {
          score += mobility[kPawn];
          Record(from, t2, piece, kDoubleStep);
        }
      }
    }
    if (b[from + D(kFileDown)] == piece) score += pawnBonus;
    if (b[from + D(kFileUp)] == piece) score += pawnBonus;
  }

  [[gnu::always_inline]] void Knight(int from, PieceCode piece) {
    for (int i = kFirstKnightJump; i <= kLastKnightJump; ++i) {
      int r = Visit(from, from + D(i), piece);
      if (r == 0) score += mobility[kKnight];
      else if (r < 0) score += threat[-r];
    }
  }

  [[gnu::always_inline]] void Slide(int from, PieceCode piece, int kind, int first, int last) {
    for (int i = first; i <= last; ++i) {
      int step = D(i);
      int t = from + step;
      int r;
      while ((r = Visit(from, t, piece)) == 0) {
        score += mobility[kind];
        t += step;
      }
      if (r < 0) {
        score += threat[-r];
        // The king must not escape along the line it is attacked on.
        if (-r == kKing && b[t + step] != kWall) ++own[t + step];
      }
    }
  }

  [[gnu::always_inline]] void PlainSlide(int from, PieceCode piece, int first, int last) {
    for (int i = first; i <= last; ++i) {
      int step = D(i);
      int t = from + step;
      while (Visit(from, t, piece) == 0) t += step;
    }
  }

  [[gnu::always_inline]] void PlainSteps(int from, PieceCode piece, int first, int last) {
    for (int i = first; i <= last; ++i) Visit(from, from + D(i), piece);
  }

  [[gnu::always_inline]] void Castle(int t, int step, int rookNeighbour, int8_t castleType, PieceCode piece, int from) {
    int t2 = t + step;
    if ((Theirs(t2) == 0 || !rules.royal) && b[t2] == kEmpty && b[rookNeighbour] == kEmpty) {
      Record(from, t2, piece, castleType);
    }
  }

  [[gnu::always_inline]] void King(int from, PieceCode piece) {
    const PositionState& st = board.search.st;
    bool attacked = Theirs(from) > 0;
    if (attacked && rules.royal) {
      generator.inCheck[S] = true;
      score -= mobility[kKing];
      if (Theirs(from) > 1) score -= kDoubleCheckPenalty;
    }
    for (int i = 0; i < 8; ++i) {
      int t = from + D(i);
      PieceCode c = b[t];
      if (c == kWall) continue;
      ++own[t];
      int r = Rel(c);
      if (r > 0) {
        score += threat[r];  // cover of the king
        continue;
      }
      if (Theirs(t) > 0 && rules.royal) {
        if (r < 0 && attacked) score -= threat[-r];
        continue;
      }
      Record(from, t, piece);
      if (r < 0) continue;
      if (attacked && rules.royal) continue;
      score += mobility[kKing];
      if (i == kFileUp && st.castling[CastleIndex(S, false)]) {
        Castle(t, D(kFileUp), board.rookHome[S][0] - 1, kCastleKingSide, piece, from);
      } else if (i == kFileDown && st.castling[CastleIndex(S, true)]) {
        Castle(t, D(kFileDown), board.rookHome[S][1] + 1, kCastleQueenSide, piece, from);
      }
    }
  }

  [[gnu::always_inline]] void Piece(int from, PieceCode piece) {
    int kind = Rel(piece);
    score += material[kind];
    switch (kind) {
      case kPawn: Pawn(from, piece); break;
      case kKnight: Knight(from, piece); break;
      case kBishop: Slide(from, piece, kind, 0, 3); break;
      case kRook: Slide(from, piece, kind, 4, 7); break;
      case kQueen: Slide(from, piece, kind, 0, 7); break;
      case kKing: King(from, piece); break;
      case kShogiPawn: VisitPromoting(from, from + D(kForward), piece, kShogiPawnPromotion); break;
      case kShogiKnight:
        for (int i = 8; i <= 9; ++i) {
          int r = VisitPromoting(from, from + D(i), piece, kShogiKnightPromotion);
          if (r == 0) score += mobility[kShogiKnight];
          else if (r < 0) score += threat[-r];
        }
        break;
      case kLance: PlainSlide(from, piece, kForward, kForward); break;
      case kSilver:
        for (int i : kSilverSteps) VisitPromoting(from, from + D(i), piece, kSilverPromotion);
        break;
      case kHorse:
        PlainSteps(from, piece, 4, 7);
        PlainSlide(from, piece, 0, 3);
        break;
      case kDragon:
        PlainSteps(from, piece, 0, 3);
        PlainSlide(from, piece, 4, 7);
        break;
      default:
        if (kind >= kGold && kind <= kLastGoldLike) {
          for (int i : kGoldSteps) Visit(from, from + D(i), piece);
        }
        break;
    }
  }

  void Drops() {
    const PositionState& st = board.search.st;
    for (int k = kChessKinds; k >= 1; --k) {
      int n = st.Hand(-kSign * k);
      if (n <= 0) continue;
      score += (n > kHandBonusMinCount ? n : kHandBonusMinCount) * material[k] + kHandBonusExtra;
      PieceCode piece = static_cast<PieceCode>(kSign * k);
      if (S == 0) {
        for (int i = 0; i < board.squareCount; ++i) {
          int sq = board.squareList[i];
          if (b[sq] == kEmpty) Record(sq, sq, piece, kDrop);
        }
      } else {
        for (int i = board.squareCount - 1; i >= 0; --i) {
          int sq = board.squareList[i];
          if (b[sq] == kEmpty) Record(sq, sq, piece, kDrop);
        }
      }
    }
  }

  [[gnu::always_inline]] void Run(const Occupancy* occupancy) {
    const PositionState& st = board.search.st;
    if (st.castling[CastleIndex(S, false)]) score += kKingSideCastleBonus;
    if (st.castling[CastleIndex(S, true)]) score += kQueenSideCastleBonus;
    if constexpr (Rules::kStandardBoard) {
      WalkRanks(occupancy->rank[S]);
    } else {
      WalkSquareList();
    }
    if (rules.drops && capState < kCompulsoryCapture) Drops();
  }

  // Side 0 in square-list order, side 1 in reverse.
  [[gnu::always_inline]] void WalkSquareList() {
    const uint8_t* list = board.squareList;
    if (S == 0) {
      for (int i = 0, n = board.squareCount; i < n; ++i) {
        int sq = list[i];
        PieceCode c = b[sq];
        if (c > 0 && c != kWall) Piece(sq, c);  // a wall on a playable square only blocks
      }
    } else {
      for (int i = board.squareCount - 1; i >= 0; --i) {
        int sq = list[i];
        PieceCode c = b[sq];
        if (c < 0) Piece(sq, c);
      }
    }
  }

  // The same order on 8 x 8, visiting only occupied squares.
  [[gnu::always_inline]] void WalkRanks(const uint8_t* occupied) {
    const int last = kStandardWidth - 1;
    for (int i = 0; i <= last; ++i) {
      const int rank = S == 0 ? last - i : i;
      const int half = rank >= kStandardWidth / 2 ? 1 : 0;
      unsigned places = kRankPlaces.bits[half][occupied[rank]];
      while (places != 0) {
        int place;
        if (S == 0) {
          place = std::countr_zero(places);
          places &= places - 1;
        } else {
          place = std::bit_width(places) - 1;
          places ^= 1u << place;
        }
        const int sq = kStandardFirstSquare + rank * kStandardStride + kRankFiles[half][place];
        Piece(sq, b[sq]);
      }
    }
  }
};

Move* RoomEnd(Move* start) {
  if (start >= board.rootMoves && start < board.rootMoves + kRootMoveCapacity) {
    return board.rootMoves + kRootMoveCapacity;
  }
  return board.stack + kMoveStackCapacity;
}

// The running totals the two passes share.
struct PassTotals {
  uint8_t bestKey = 0;
  Move* write = nullptr;
  const Occupancy* occupancy = nullptr;
};

// One pass for side S; answers its side score.
template <int S, bool kOpponent, class Rules>
int32_t RunPass(PassTotals& totals) {
  Pass<S, kOpponent, Rules> p;
  p.b = board.search.board;
  p.own = generator.attacks[S];
  p.theirs = generator.attacks[1 - S];
  p.material = EvalWeights::kMaterial;
  p.threat = weights.threat;
  p.mobility = weights.mobility;
  p.centre = weights.centre;
  p.base = board.listStart;
  p.write = board.listStart;
  p.end = RoomEnd(board.listStart);
  p.pawnBonus = options.Value(kPawnStructure);
  p.epSquare = board.search.st.epSquare;
  p.bestKey = totals.bestKey;
  p.Run(totals.occupancy);
  if (p.kingTaken) generator.inCheck[1 - S] = true;
  generator.captureState[S] = p.capState;
  totals.bestKey = p.bestKey;
  totals.write = p.write;
  return p.score;
}

// The opponent's pass, then the mover's; answers both side scores.
template <int S, template <int> class Rules>
void RunPasses(PassTotals& totals, int32_t& opponent, int32_t& mover) {
  opponent = RunPass<1 - S, true, Rules<1 - S>>(totals);
  mover = RunPass<S, false, Rules<S>>(totals);
}

// Whether the game and the request fit StandardRules.
bool StandardGame() {
  return board.width == kStandardWidth && board.height == kStandardWidth && board.captureMode == 1 &&
         !game.opt.kingsNotRoyal && game.opt.promotionAllowed && !game.opt.dropsAllowed && generator.storeFlag &&
         !generator.generalOnly;
}

}  // namespace

void GenerateMoves() {
  Generator& g = generator;
  // Only playable squares are ever counted; the rest stays zero.
  const size_t first = static_cast<size_t>(board.firstSquare);
  const size_t span = static_cast<size_t>(board.lastSquare) + 1 - first;
  std::memset(g.attacks[0] + first, 0, span);
  std::memset(g.attacks[1] + first, 0, span);
  g.inCheck[0] = g.inCheck[1] = false;
  g.captureState[0] = g.captureState[1] = 0;
  PassTotals totals;
  totals.write = board.listStart;
  int32_t opponent = 0;
  int32_t mover = 0;
  const int side = board.search.st.side;
  if (StandardGame()) {
    const Occupancy occupancy = ReadOccupancy(board.search.board);
    totals.occupancy = &occupancy;
    if (side == 0) RunPasses<0, StandardRules>(totals, opponent, mover);
    else RunPasses<1, StandardRules>(totals, opponent, mover);
  } else {
    if (side == 0) RunPasses<0, AnyRules>(totals, opponent, mover);
    else RunPasses<1, AnyRules>(totals, opponent, mover);
  }

  if (g.storeFlag) g.moveCount = static_cast<int32_t>(totals.write - board.listStart);
  int bonusIndex = g.moveCount < kLastBonusEntry ? g.moveCount : kLastBonusEntry;
  g.bestKey = totals.bestKey;
  g.moverScore = static_cast<int16_t>(mover);
  g.opponentScore = static_cast<int16_t>(opponent);
  g.staticScore = static_cast<int16_t>(mover - opponent + weights.mobilityBonus[bonusIndex]);
  g.moverCaptureState = g.captureState[side];
}

}  // namespace tolgar
