// One walk over the pieces of both sides yields the move list, the attack
// maps and the static score: the opponent is walked first (nothing stored) so
// that the mover's king safety and ordering keys see its complete attack map.
#include "engine/rules/generator.h"

#include <cassert>
#include <cstring>

#include "engine/eval/weights.h"
#include "engine/rules/bitboards.h"
#include "engine/rules/generator_parts.h"
#include "engine/rules/move_record.h"
#include "engine/rules/pass_state.h"

namespace tolgar {

namespace {

constexpr int kCompulsoryCapture = 2;
constexpr int kHandBonusMinCount = 2;
constexpr int kHandBonusExtra = 100;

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
// are not royal, no promotion. Standard chess has passes of its own
// (standard_passes.cpp); these serve every other game and check them.
template <int S>
struct AnyRules {
  bool royal = !game.opt.kingsNotRoyal;
  bool promote = game.opt.promotionAllowed;
  bool drops = game.opt.dropsAllowed;
  bool moverStores = true;
  uint8_t captureMode = static_cast<uint8_t>(board.captureMode);
  int d[kDirections];

  AnyRules() {
    for (int i = 0; i < kDirections; ++i) d[i] = board.directions[S][i];
  }
  int D(int i) const { return d[i]; }
};

// The working state of one pass. It lives on the stack so that the compiler
// can keep it in registers: stores into the byte-typed move records and
// attack maps would otherwise force every global to be reloaded. The
// opponent's pass comes first, stores no move and sees an empty attack map
// of the mover; kOpponent lets the compiler drop what that pass cannot use.
template <int S, bool kOpponent, class Rules>
struct GeneralPass {
  static constexpr int kSign = S == 0 ? 1 : -1;

  Rules rules;
  const PositionState* state;
  Generator* gen;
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
    return generation::OrderingKey(material, Abs(piece), Abs(content), Theirs(to), centre[from], centre[to], type);
  }

  [[gnu::always_inline]] void Record(int from, int to, PieceCode piece, int8_t type = kOrdinary) {
    RecordMove(from, to, piece, b[to], type);
  }

  // `content` is what the move takes: a castling king may land where its own
  // rook stands and takes nothing.
  [[gnu::always_inline]] void RecordMove(int from, int to, PieceCode piece, PieceCode content, int8_t type) {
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
    StoreMove(write++, PackMove(key, from, to, piece, content, type));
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
        if (rules.promote && InZone(t))
          RecordPromotions(from, t, piece);
        else
          Record(from, t, piece);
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
      if (r == 0)
        score += mobility[kKnight];
      else if (r < 0)
        score += threat[-r];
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
    const PositionState& st = *state;
    bool attacked = Theirs(from) > 0;
    if (attacked && rules.royal) {
      gen->inCheck[S] = true;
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
      if (const int8_t type = generation::CastlingAfterStep(st, S, i)) {
        Castle(t, D(i), generation::RookNeighbour(S, type), type, piece, from);
      }
    }
    if (board.anyFileCastling && !(attacked && rules.royal)) [[unlikely]] {
      AnyFileCastle(from, piece, 1, kCastleQueenSide);
      AnyFileCastle(from, piece, 0, kCastleKingSide);
    }
  }

  // Castling by the Chess960 rule, which also covers the standard array:
  // the path's squares empty but for the king and the rook, the king's
  // squares not attacked. Recorded as a quiet king move to its square,
  // whatever stands there now.
  void AnyFileCastle(int from, PieceCode piece, int wing, int8_t castleType) {
    if (!state->castling[CastleIndex(S, wing == 1)]) return;
    const CastlingPath& path = board.castlingPaths[S][wing];
    for (int i = 0; i < path.emptyCount; ++i) {
      if (b[path.empty[i]] != kEmpty) return;
    }
    if (rules.royal) {
      for (int i = 0; i < path.safeCount; ++i) {
        if (Theirs(path.safe[i]) != 0) return;
      }
    }
    RecordMove(from, path.kingTo, piece, kEmpty, castleType);
  }

  [[gnu::always_inline]] void Piece(int from, PieceCode piece) {
    int kind = Rel(piece);
    score += material[kind];
    switch (kind) {
      case kPawn:
        Pawn(from, piece);
        break;
      case kKnight:
        Knight(from, piece);
        break;
      case kBishop:
        Slide(from, piece, kind, 0, 3);
        break;
      case kRook:
        Slide(from, piece, kind, 4, 7);
        break;
      case kQueen:
        Slide(from, piece, kind, 0, 7);
        break;
      case kKing:
        King(from, piece);
        break;
      case kShogiPawn:
        VisitPromoting(from, from + D(kForward), piece, kShogiPawnPromotion);
        break;
      case kShogiKnight:
        for (int i = 8; i <= 9; ++i) {
          int r = VisitPromoting(from, from + D(i), piece, kShogiKnightPromotion);
          if (r == 0)
            score += mobility[kShogiKnight];
          else if (r < 0)
            score += threat[-r];
        }
        break;
      case kLance:
        PlainSlide(from, piece, kForward, kForward);
        break;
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
    const PositionState& st = *state;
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

  [[gnu::always_inline]] void Run() {
    const PositionState& st = *state;
    score += generation::CastlingRightsBonus(st, S);
    WalkSquareList();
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
};

// One pass for side S; answers its side score.
template <int S, bool kOpponent>
int32_t RunPass(SearchBoard& pos, Generator& gen, generation::PassResults& totals) {
  GeneralPass<S, kOpponent, AnyRules<S>> p;
  p.rules.moverStores = gen.storeFlag;
  p.state = &pos.search.st;
  p.gen = &gen;
  p.b = pos.search.board;
  p.own = gen.attacks[S];
  p.theirs = gen.attacks[1 - S];
  p.material = EvalWeights::kMaterial;
  p.threat = weights.threat;
  p.mobility = weights.mobility;
  p.centre = weights.centre;
  p.base = pos.listStart;
  p.write = pos.listStart;
  p.end = generation::RoomEnd(pos, pos.listStart);
  p.pawnBonus = weights.style.pawnStructure;
  p.epSquare = pos.search.st.epSquare;
  p.bestKey = totals.bestKey;
  p.Run();
  if (p.kingTaken) gen.inCheck[1 - S] = true;
  gen.captureState[S] = p.capState;
  totals.bestKey = p.bestKey;
  totals.write = p.write;
  return p.score;
}

// The opponent's pass, then the mover's.
template <int S>
void RunPasses(SearchBoard& pos, Generator& gen, generation::PassResults& totals) {
  totals.opponentScore = RunPass<1 - S, true>(pos, gen, totals);
  totals.moverScore = RunPass<S, false>(pos, gen, totals);
}

// Whether the game and the request fit the standard-chess passes.
bool StandardGame(const Generator& gen) { return generation::StandardRules() && !gen.generalOnly; }

// Both passes; without `withMoves` a standard game may leave its list to
// CompleteMoves.
void Generate(SearchBoard& pos, Generator& g, StandardPassState& sets, bool withMoves) {
  g.inCheck[0] = g.inCheck[1] = false;
  g.captureState[0] = g.captureState[1] = 0;
  generation::PassResults totals;
  totals.write = pos.listStart;
  const int side = pos.search.st.side;
  if (StandardGame(g) && generation::RunStandardPasses(pos, g, sets, totals, withMoves && g.storeFlag)) {
    if (!g.storeFlag) {
      // As the general passes: no list, so no key either.
      totals.bestKey = 0;
      totals.listWritten = true;
    }
  } else {
    totals = generation::PassResults{};
    totals.write = pos.listStart;
    g.inCheck[0] = g.inCheck[1] = false;
    g.captureState[0] = g.captureState[1] = 0;
    // Only playable squares are ever counted; the rest stays zero.
    const size_t first = static_cast<size_t>(board.firstSquare);
    const size_t span = static_cast<size_t>(board.lastSquare) + 1 - first;
    std::memset(g.attacks[0] + first, 0, span);
    std::memset(g.attacks[1] + first, 0, span);
    if (side == 0)
      RunPasses<0>(pos, g, totals);
    else
      RunPasses<1>(pos, g, totals);
  }

  if (g.storeFlag) g.moveCount = static_cast<int32_t>(totals.write - pos.listStart);
  int bonusIndex = g.moveCount < generation::kLastMobilityBonusEntry ? g.moveCount
                                                                     : generation::kLastMobilityBonusEntry;
  g.bestKey = totals.bestKey;
  g.moverScore = static_cast<int16_t>(totals.moverScore);
  g.opponentScore = static_cast<int16_t>(totals.opponentScore);
  g.staticScore = static_cast<int16_t>(totals.moverScore - totals.opponentScore + weights.mobilityBonus[bonusIndex]);
  g.moverCaptureState = g.captureState[side];
  g.movesPending = !totals.listWritten;
  g.listPartial = false;
}

}  // namespace

void GenerateMoves(SearchBoard& pos, Generator& gen, StandardPassState& sets) { Generate(pos, gen, sets, true); }

void GenerateSummary(SearchBoard& pos, Generator& gen, StandardPassState& sets) { Generate(pos, gen, sets, false); }

bool KingLeftAttacked(const Position& position, const Generator& gen, StandardPassState& sets) {
  return StandardGame(gen) && generation::StandardKingAttacked(position, sets);
}

KingGuard GuardKing(const Position& position, const Generator& gen, StandardPassState& sets, int mover) {
  return StandardGame(gen) ? generation::StandardKingGuard(position, sets, mover) : KingGuard{};
}

namespace {

// The guard's verdict on a move: 1 it leaves the king attacked, 0 it need
// not be asked (a generation still finds out), -1 only the board can tell.
int GuardVerdict(const KingGuard& guard, const Move& move) {
  using namespace bitboards;
  if (!guard.known || move.type == kEnPassant) return -1;
  // A Chess960 king may castle onto a square its rook shielded, along the rank.
  if (board.anyFileCastling && (move.type == kCastleKingSide || move.type == kCastleQueenSide)) return -1;
  // The generator steps a king only onto squares the other side does not attack.
  if (move.piece == kKing || move.piece == -kKing) return 0;
  if (guard.checkers != 0) {
    if ((guard.checkers & (guard.checkers - 1)) != 0) return 1;  // two checks are never both answered
    if ((guard.evasions & Bit(SquareOfCell(move.to))) == 0) return 1;
  }
  const int from = SquareOfCell(move.from);
  if ((guard.pinned & Bit(from)) == 0) return 0;
  // A pinned piece keeps to the ray from its king through it, or opens it.
  for (const auto& ray : kTables.ray) {
    if ((ray[guard.king] & Bit(from)) != 0) return (ray[guard.king] & Bit(SquareOfCell(move.to))) != 0 ? 0 : 1;
  }
  return -1;
}

}  // namespace

bool KingLeftAttacked(const Position& position, const Generator& gen, StandardPassState& sets, const KingGuard& guard,
                      const Move& move) {
  const int verdict = GuardVerdict(guard, move);
  // A debug build reads the board for every move the guard settles: the two
  // must agree (a king steps only where no piece of the other side reaches).
  assert(verdict < 0 || (verdict == 1) == KingLeftAttacked(position, gen, sets));
  return verdict < 0 ? KingLeftAttacked(position, gen, sets) : verdict == 1;
}

// Only the side to move: the other side's flag also weighs whether its
// king's square is defended when the kings stand side by side.
int InCheckWithoutGenerating(const Position& position, const Generator& gen, StandardPassState& sets, int side) {
  return StandardGame(gen) && side == position.st.side ? generation::StandardInCheck(position, sets, side) : -1;
}

void CompleteMoves(const Position& position, Generator& g, StandardPassState& sets, uint8_t threshold) {
  if (!g.movesPending) return;
  generation::WritePendingMoves(position, g, sets, threshold);
  g.movesPending = false;
  g.listPartial = threshold > 0;
}

}  // namespace tolgar
