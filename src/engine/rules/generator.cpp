// One walk over the pieces of both sides yields the move list, the attack
// maps and the static score: the opponent is walked first (nothing stored) so
// that the mover's king safety and ordering keys see its complete attack map.
#include "engine/rules/generator.h"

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

// The working state of one pass. It lives on the stack so that the compiler
// can keep it in registers: stores into the byte-typed move records and
// attack maps would otherwise force every global to be reloaded.
template <int S>
struct Pass {
  static constexpr int kSign = S == 0 ? 1 : -1;

  PieceCode* b;
  uint8_t* own;
  const uint8_t* theirs;
  const int16_t* material;
  const int16_t* threat;
  const int16_t* mobility;
  const uint8_t* centre;
  int d[kDirections];
  Move* base;
  Move* write;
  Move* end;
  int32_t score = 0;
  int pawnBonus;
  int epSquare;
  uint8_t capState = 0;
  uint8_t captureMode;
  uint8_t bestKey;
  int8_t type = kOrdinary;
  bool storing;
  bool royal;
  bool promote;

  static int Rel(PieceCode c) { return S == 0 ? c : -c; }
  bool InZone(int t) const { return t >= d[kZoneLow] && t <= d[kZoneHigh]; }

  uint8_t OrderingKey(int from, int to, PieceCode piece, PieceCode content) const {
    int vm = material[Abs(piece)];
    int key;
    if (content != kEmpty) {
      int vc = material[Abs(content)];
      key = kKeyCaptureBase + (theirs[to] ? (vc - vm) / kKeyMaterialDivisor : vc / kKeyMaterialDivisor);
    } else if (int c = theirs[to]) {
      key = kKeyQuietBase - 2 * c - vm / kKeyMaterialDivisor;
    } else {
      key = kKeyQuietBase + centre[to] - centre[from];
    }
    if (type >= 1 && type <= kMaxPromotion) key += (material[type] - vm) / kKeyMaterialDivisor;
    return static_cast<uint8_t>(key);
  }

  void Record(int from, int to, PieceCode piece) {
    PieceCode content = b[to];
    if (content != kEmpty) {
      if (content == -kSign * kKing && royal) generator.inCheck[1 - S] = true;
      if (capState == 0) {
        capState = captureMode;
        if (capState == kCompulsoryCapture) write = base;  // quiet moves so far are void
      }
    } else if (capState == kCompulsoryCapture) {
      return;
    }
    if (!storing || write == end) return;
    uint8_t key = OrderingKey(from, to, piece, content);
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

  void RecordPromotions(int from, int to, PieceCode piece) {
    for (int8_t t = royal ? kQueen : kKing; t >= kKnight; --t) {
      type = t;
      Record(from, to, piece);
    }
    type = kOrdinary;
  }

  // Attack count, then a move unless an own piece stands there. Answers the
  // relative content; a wall answers kWall (positive, like an own piece).
  int Visit(int from, int to, PieceCode piece) {
    PieceCode c = b[to];
    if (c == kWall) return kWall;
    ++own[to];
    int r = Rel(c);
    if (r <= 0) Record(from, to, piece);
    return r;
  }

  // A shogi step: the promotion, where the piece has one, before the plain move.
  int VisitPromoting(int from, int to, PieceCode piece, int8_t promotion) {
    PieceCode c = b[to];
    if (c == kWall) return kWall;
    ++own[to];
    int r = Rel(c);
    if (r <= 0) {
      if (promote && InZone(to)) {
        type = promotion;
        Record(from, to, piece);
        type = kOrdinary;
      }
      Record(from, to, piece);
    }
    return r;
  }

  void Pawn(int from, PieceCode piece) {
    for (int i = kForwardLeft; i <= kForwardRight; ++i) {
      int t = from + d[i];
      PieceCode c = b[t];
      if (c == kWall) continue;
      ++own[t];
      int r = Rel(c);
      if (r < 0) {
        if (promote && InZone(t)) RecordPromotions(from, t, piece);
        else Record(from, t, piece);
        score += threat[-r];
      } else if (r == 0 && t == epSquare) {
        type = kEnPassant;
        Record(from, t, piece);
        type = kOrdinary;
      } else if (c == piece) {
        score += pawnBonus;
      }
    }
    int t = from + d[kForward];
    if (b[t] == kEmpty) {
      if (promote && InZone(t)) {
        RecordPromotions(from, t, piece);
        score += 2 * material[kPawn];
      } else {
        score += mobility[kPawn];
        Record(from, t, piece);
        int t2 = t + d[kForward];
        if (t >= d[kBandLow] && t <= d[kBandHigh] && b[t2] == kEmpty) {
          score += mobility[kPawn];
          type = kDoubleStep;
          Record(from, t2, piece);
          type = kOrdinary;
        }
      }
    }
    if (b[from + d[kFileDown]] == piece) score += pawnBonus;
    if (b[from + d[kFileUp]] == piece) score += pawnBonus;
  }

  void Knight(int from, PieceCode piece) {
    for (int i = kFirstKnightJump; i <= kLastKnightJump; ++i) {
      int r = Visit(from, from + d[i], piece);
      if (r == 0) score += mobility[kKnight];
      else if (r < 0) score += threat[-r];
    }
  }

  void Slide(int from, PieceCode piece, int kind, int first, int last) {
    for (int i = first; i <= last; ++i) {
      int step = d[i];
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

  void PlainSlide(int from, PieceCode piece, int first, int last) {
    for (int i = first; i <= last; ++i) {
      int step = d[i];
      int t = from + step;
      while (Visit(from, t, piece) == 0) t += step;
    }
  }

  void PlainSteps(int from, PieceCode piece, int first, int last) {
    for (int i = first; i <= last; ++i) Visit(from, from + d[i], piece);
  }

  void Castle(int t, int step, int rookNeighbour, int8_t castleType, PieceCode piece, int from) {
    int t2 = t + step;
    if ((theirs[t2] == 0 || !royal) && b[t2] == kEmpty && b[rookNeighbour] == kEmpty) {
      type = castleType;
      Record(from, t2, piece);
      type = kOrdinary;
    }
  }

  void King(int from, PieceCode piece) {
    const PositionState& st = board.search.st;
    bool attacked = theirs[from] > 0;
    if (attacked && royal) {
      generator.inCheck[S] = true;
      score -= mobility[kKing];
      if (theirs[from] > 1) score -= kDoubleCheckPenalty;
    }
    for (int i = 0; i < 8; ++i) {
      int t = from + d[i];
      PieceCode c = b[t];
      if (c == kWall) continue;
      ++own[t];
      int r = Rel(c);
      if (r > 0) {
        score += threat[r];  // cover of the king
        continue;
      }
      if (theirs[t] > 0 && royal) {
        if (r < 0 && attacked) score -= threat[-r];
        continue;
      }
      Record(from, t, piece);
      if (r < 0) continue;
      if (attacked && royal) continue;
      score += mobility[kKing];
      if (i == kFileUp && st.castling[CastleIndex(S, false)]) {
        Castle(t, d[kFileUp], board.rookHome[S][0] - 1, kCastleKingSide, piece, from);
      } else if (i == kFileDown && st.castling[CastleIndex(S, true)]) {
        Castle(t, d[kFileDown], board.rookHome[S][1] + 1, kCastleQueenSide, piece, from);
      }
    }
  }

  void Piece(int from, PieceCode piece) {
    int kind = Rel(piece);
    score += material[kind];
    switch (kind) {
      case kPawn: Pawn(from, piece); break;
      case kKnight: Knight(from, piece); break;
      case kBishop: Slide(from, piece, kind, 0, 3); break;
      case kRook: Slide(from, piece, kind, 4, 7); break;
      case kQueen: Slide(from, piece, kind, 0, 7); break;
      case kKing: King(from, piece); break;
      case kShogiPawn: VisitPromoting(from, from + d[kForward], piece, kShogiPawnPromotion); break;
      case kShogiKnight:
        for (int i = 8; i <= 9; ++i) {
          int r = VisitPromoting(from, from + d[i], piece, kShogiKnightPromotion);
          if (r == 0) score += mobility[kShogiKnight];
          else if (r < 0) score += threat[-r];
        }
        break;
      case kLance: PlainSlide(from, piece, kForward, kForward); break;
      case kSilver:
        for (int i : kSilverSteps) VisitPromoting(from, from + d[i], piece, kSilverPromotion);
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
          for (int i : kGoldSteps) Visit(from, from + d[i], piece);
        }
        break;
    }
  }

  void Drops() {
    const PositionState& st = board.search.st;
    type = kDrop;
    for (int k = kChessKinds; k >= 1; --k) {
      int n = st.Hand(-kSign * k);
      if (n <= 0) continue;
      score += (n > kHandBonusMinCount ? n : kHandBonusMinCount) * material[k] + kHandBonusExtra;
      PieceCode piece = static_cast<PieceCode>(kSign * k);
      if (S == 0) {
        for (int i = 0; i < board.squareCount; ++i) {
          int sq = board.squareList[i];
          if (b[sq] == kEmpty) Record(sq, sq, piece);
        }
      } else {
        for (int i = board.squareCount - 1; i >= 0; --i) {
          int sq = board.squareList[i];
          if (b[sq] == kEmpty) Record(sq, sq, piece);
        }
      }
    }
    type = kOrdinary;
  }

  void Run(bool dropsAllowed) {
    const PositionState& st = board.search.st;
    if (st.castling[CastleIndex(S, false)]) score += kKingSideCastleBonus;
    if (st.castling[CastleIndex(S, true)]) score += kQueenSideCastleBonus;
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
    if (dropsAllowed && capState < kCompulsoryCapture) Drops();
  }
};

Move* RoomEnd(Move* start) {
  if (start >= board.rootMoves && start < board.rootMoves + kRootMoveCapacity) {
    return board.rootMoves + kRootMoveCapacity;
  }
  return board.stack + kMoveStackCapacity;
}

// One pass for the search position's current side to move; answers its side score.
template <int S>
int32_t RunPass(bool storing, uint8_t& bestKey, Move*& write) {
  Pass<S> p;
  p.b = board.search.board;
  p.own = generator.attacks[S];
  p.theirs = generator.attacks[1 - S];
  p.material = EvalWeights::kMaterial;
  p.threat = weights.threat;
  p.mobility = weights.mobility;
  p.centre = weights.centre;
  for (int i = 0; i < kDirections; ++i) p.d[i] = board.dirs[i];
  p.base = board.listStart;
  p.write = board.listStart;
  p.end = RoomEnd(board.listStart);
  p.pawnBonus = options.Value(kPawnStructure);
  p.epSquare = board.search.st.epSquare;
  p.captureMode = static_cast<uint8_t>(board.captureMode);
  p.bestKey = bestKey;
  p.storing = storing;
  p.royal = !game.opt.kingsNotRoyal;
  p.promote = game.opt.promotionAllowed;
  p.Run(game.opt.dropsAllowed);
  generator.captureState[S] = p.capState;
  bestKey = p.bestKey;
  write = p.write;
  return p.score;
}

int32_t RunSidePass(bool storing, uint8_t& bestKey, Move*& write) {
  return board.search.st.side == 0 ? RunPass<0>(storing, bestKey, write)
                                   : RunPass<1>(storing, bestKey, write);
}

}  // namespace

void GenerateMoves() {
  Generator& g = generator;
  std::memset(g.attacks, 0, sizeof g.attacks);
  g.inCheck[0] = g.inCheck[1] = false;
  g.captureState[0] = g.captureState[1] = 0;
  uint8_t bestKey = 0;
  Move* write = board.listStart;

  SwitchSide();
  int32_t opponent = RunSidePass(false, bestKey, write);
  SwitchSide();
  int32_t mover = RunSidePass(g.storeFlag, bestKey, write);

  if (g.storeFlag) g.moveCount = static_cast<int32_t>(write - board.listStart);
  int bonusIndex = g.moveCount < kLastBonusEntry ? g.moveCount : kLastBonusEntry;
  g.bestKey = bestKey;
  g.moverScore = static_cast<int16_t>(mover);
  g.opponentScore = static_cast<int16_t>(opponent);
  g.staticScore = static_cast<int16_t>(mover - opponent + weights.mobilityBonus[bonusIndex]);
  g.moverCaptureState = g.captureState[board.search.st.side];
}

}  // namespace tolgar
