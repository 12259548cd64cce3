// The generator's passes for standard chess on 8 x 8, from sets of squares.
// They give the general passes' results exactly: the same attack counts,
// side scores, flags, and the same moves in the same order. Counting and
// scoring work on whole sets with no branch per square; only the mover's
// moves are written one by one, piece by piece in the general walk's order.
// The assumptions: royal kings, promotion, no drops, free captures, and a
// board of chess pieces only (RunStandardPasses declines anything else).
#include <algorithm>
#include <cstring>

#include "engine/eval/weights.h"
#include "engine/rules/bitboards.h"
#include "engine/rules/generator.h"
#include "engine/rules/generator_parts.h"
#include "engine/rules/pass_state.h"
#include "engine/worker.h"

namespace tolgar::generation {

namespace {

using namespace bitboards;

// The direction tables set-up builds for 8 x 8: diagonals, lines, knight
// jumps, then the double-step band and the promotion zone of each side.
constexpr int16_t kDirs[2][kDirections] = {
    {9, 11, -11, -9, 10, -1, 1, -10, 19, 21, 8, 12, -12, -8, -21, -19, 31, 48, 91, 98},
    {-11, -9, 9, 11, -10, -1, 1, 10, -21, -19, -12, -8, 8, 12, 19, 21, 71, 88, 21, 28}};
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


// Eight cells at once: the top bit of each byte tells whether it is nonzero.
constexpr uint64_t kByteLow = 0x0101010101010101ull;
constexpr uint64_t kByteTop = kByteLow * 0x80;
constexpr uint64_t kByteRest = kByteLow * 0x7f;
constexpr uint64_t kGatherTops = 0x0102040810204080ull;
inline uint64_t NonzeroBytes(uint64_t v) { return (((v & kByteRest) + kByteRest) | v) & kByteTop; }
inline unsigned PackTops(uint64_t tops) { return static_cast<unsigned>(((tops >> 7) * kGatherTops) >> 56); }

bool ReadPieces(const PieceCode* b, PieceSets& p) {
  uint64_t cells[kFiles];
  unsigned changedRows = 0;
  for (int r = 0; r < kFiles; ++r) {
    std::memcpy(&cells[r], b + kFirstCell + r * kStride, sizeof cells[r]);
    if (cells[r] != p.rows[r]) changedRows |= 1u << r;
  }
  if (changedRows == 0) return p.foreign == 0;
  int32_t material[2] = {p.material[0], p.material[1]};
  Squares foreign = p.foreign;
  for (; changedRows != 0; changedRows &= changedRows - 1) {
    const int r = std::countr_zero(changedRows);
    for (unsigned files = PackTops(NonzeroBytes(cells[r] ^ p.rows[r])); files != 0; files &= files - 1) {
      const int f = std::countr_zero(files);
      p.Change(r * kFiles + f, static_cast<int8_t>(cells[r] >> (8 * f)), material, foreign);
    }
    p.rows[r] = cells[r];
  }
  p.material[0] = material[0];
  p.material[1] = material[1];
  p.foreign = foreign;
  p.Gather();
  return foreign == 0;
}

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
  if (attacked != 0) [[unlikely]] behind = Behind<S>(sq, first, last, occupied, attacked, reach);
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
// then counts its moves and finds their best ordering key from the sets;
// WriteMoves writes the moves themselves, in the general walk's order.
template <int S, bool kMover>
struct Pass {
  Worker& w;
  const PieceCode* b;
  const PieceSets& sets;
  const AttackLog* opponent;  // mover only
  Counter theirCounts;        // the opponent's counts, once asked for
  bool counted = false;
  const int16_t* material = EvalWeights::kMaterial;
  const int16_t* threat = weights.threat;
  const int16_t* mobility = weights.mobility;
  const uint8_t* centre = weights.centre;
  Squares own;
  Squares enemy;
  Squares occupied;
  Squares theirs = 0;  // squares the opponent attacks, mover only
  AttackLog log;  // opponent only: the mover's is never read
  Squares reachAll = 0;  // by every piece but the king
  Squares kingCaptures = 0;
  int32_t score = 0;
  int32_t moves = 0;
  int bestKey = 0;
  // Quiet targets of the mover's pieces, keyed once the captures are known.
  struct Quiet {
    Squares targets;
    uint8_t sq;
    uint8_t kind;
  };
  Quiet quiet[kSquares];
  int quietCount = 0;
  Squares pawnsAttackedOnly = 0;  // pawn steps of groups with no free square
  // WriteMoves only.
  const uint8_t* theirMap = nullptr;
  Move* write = nullptr;
  int epCell = 0;

  Pass(Worker& worker, const PieceCode* cells, const PieceSets& s, const AttackLog* opponentLog)
      : w(worker), b(cells), sets(s), opponent(opponentLog), own(s.side[S]), enemy(s.side[1 - S]), occupied(~s.empty) {
    if constexpr (kMover) theirs = opponent->once;
  }

  static int D(int i) { return kDirs[S][i]; }
  static int Rel(int code) { return S == 0 ? code : -code; }
  static int Square(int cell) {
    const int rest = cell - kFirstCell;
    return rest / kStride * kFiles + rest % kStride;
  }
  static int CentreOf(int sq) { return kRings.centre[sq]; }
  int KindAt(int sq) const { return sets.kindAt[sq]; }
  const Counter& TheirCounts() {
    if (!counted) {
      theirCounts = CountAttacks<1 - S>(sets);
      counted = true;
    }
    return theirCounts;
  }
  // The threat weights of the pieces on the squares of s: a piece attacks
  // few of them as a rule, so square by square.
  int32_t Weigh(Squares s) const {
    int32_t sum = 0;
    for (; s != 0; s &= s - 1) sum += threat[sets.kindAt[Lowest(s)]];
    return sum;
  }
  // Cover of a king by the side's own pieces around it.
  int32_t Cover(Squares reach) const { return Weigh(reach & own); }
  void Best(int key) { bestKey = std::max(bestKey, key); }
  void Log(Squares s) {
    if constexpr (!kMover) log.Add(s);
  }

  // ---- Keys from sets (mover): the formulas of OrderingKey, taken at
  // their best over a set of targets.
  int BestVictim(Squares s) const {
    for (int k : kVictimOrder) {
      if ((s & sets.kind[1 - S][k]) != 0) return k;
    }
    return kPawn;
  }
  void CaptureKeys(Squares captures, int kind, int bonus = 0) {
    if (captures == 0) return;
    const Squares free = captures & ~theirs, guarded = captures & theirs;
    if (free != 0) Best(OrderingKey(material, kind, BestVictim(free), 0, 0, 0, kOrdinary) + bonus);
    if (guarded != 0) Best(OrderingKey(material, kind, BestVictim(guarded), 1, 0, 0, kOrdinary) + bonus);
  }
  // Quiet moves of one piece: onto a square the opponent does not attack
  // the key is at least 124, onto one it does at most 122.
  void QuietKeys() {
    bool attackedOnly = pawnsAttackedOnly != 0;
    for (int i = 0; i < quietCount; ++i) {
      const Squares free = quiet[i].targets & ~theirs;
      if (free != 0) Best(kKeyQuietBase + MostCentral(free) - CentreOf(quiet[i].sq));
      else attackedOnly = true;
    }
    if (!attackedOnly || bestKey > kBestAttackedQuietKey) return;
    for (int i = 0; i < quietCount; ++i) {
      if ((quiet[i].targets & ~theirs) == 0) Best(AttackedQuietKey(quiet[i].kind, quiet[i].targets));
    }
    if (pawnsAttackedOnly != 0) Best(AttackedQuietKey(kPawn, pawnsAttackedOnly));
  }
  int AttackedQuietKey(int kind, Squares targets) {
    return OrderingKey(material, kind, 0, TheirCounts().Least(targets), 0, 0, kOrdinary);
  }

  // ---- Pawns as sets: attack counts, mobility, promotions, the structure
  // bonus for a pawn guarded by one and for each pawn beside one; for the
  // mover also the number of their moves and their best key.
  void Pawns(int pawnBonus) {
    const Squares pawns = sets.kind[S][kPawn];
    const Squares towardFileA = TowardFileA<S>(pawns);
    const Squares towardFileH = TowardFileH<S>(pawns);
    Log(towardFileA);
    Log(towardFileH);
    reachAll |= towardFileA | towardFileH;
    score += Weigh(towardFileA & enemy) + Weigh(towardFileH & enemy);
    const Squares beside = ((pawns & ~kFileH) << 1) & pawns;
    score += pawnBonus * (Count(towardFileA & pawns) + Count(towardFileH & pawns) + 2 * Count(beside));
    const Squares step = Forward<S>(pawns) & sets.empty;
    const Squares plain = step & ~kZone[S];
    const Squares promoting = step & kZone[S];
    const Squares twice = Forward<S>(plain & kBand[S]) & sets.empty;
    score += 2 * material[kPawn] * Count(promoting) + mobility[kPawn] * (Count(plain) + Count(twice));
    if constexpr (kMover) {
      const int queenGain = (material[kQueen] - material[kPawn]) / kKeyMaterialDivisor;
      const Squares captures = (towardFileA | towardFileH) & enemy;
      moves += Count(towardFileA & enemy) + Count(towardFileH & enemy) + Count(plain) + Count(twice);
      moves += (kPromotionKinds - 1) * Count(towardFileA & enemy & kZone[S]) +
               (kPromotionKinds - 1) * Count(towardFileH & enemy & kZone[S]) + kPromotionKinds * Count(promoting);
      CaptureKeys(captures & ~kZone[S], kPawn);
      CaptureKeys(captures & kZone[S], kPawn, queenGain);
      PushKeys(promoting, kFiles, queenGain);
      if (bestKey <= kBestQuietKey) {
        PushKeys(plain, kFiles, 0);
        PushKeys(twice, 2 * kFiles, 0);
      }
      EnPassant(towardFileA, towardFileH);
    }
  }

  // Pawn steps onto the targets, from `back` squares behind them.
  void PushKeys(Squares targets, int back, int bonus) {
    if (targets == 0) return;
    const Squares free = targets & ~theirs;
    if (free == 0) {
      if (bonus == 0) pawnsAttackedOnly |= targets;
      else Best(AttackedQuietKey(kPawn, targets) + bonus);
      return;
    }
    int gain = -kSquares;
    for (Squares t = free; t != 0; t &= t - 1) {
      const int to = Lowest(t);
      gain = std::max(gain, CentreOf(to) - CentreOf(S == 0 ? to - back : to + back));
    }
    Best(kKeyQuietBase + gain + bonus);
  }

  void EnPassant(Squares towardFileA, Squares towardFileH) {
    const int cell = w.pos.search.st.epSquare;
    if (cell < kFirstCell || b[cell] != kEmpty) return;
    const int ep = Square(cell);
    if (ep < 0 || ep >= kSquares || kTables.cell[ep] != cell) return;
    if (((towardFileA | towardFileH) & Bit(ep)) == 0) return;
    const int attackers = TheirCounts().At(ep);
    if ((towardFileA & Bit(ep)) != 0) EnPassantKey(ep, S == 0 ? ep - 7 : ep + 9, attackers);
    if ((towardFileH & Bit(ep)) != 0) EnPassantKey(ep, S == 0 ? ep - 9 : ep + 7, attackers);
  }
  void EnPassantKey(int ep, int from, int attackers) {
    ++moves;
    Best(OrderingKey(material, kPawn, 0, attackers, CentreOf(from), CentreOf(ep), kEnPassant));
  }

  // A piece's attacks and mobility; for the mover its moves, its best
  // capture key, and its quiet targets for later.
  void Reached(int sq, Squares reach, int kind) {
    Log(reach);
    reachAll |= reach;
    const Squares captures = reach & enemy;
    score += mobility[kind] * Count(reach & sets.empty) + Weigh(captures);
    if constexpr (kMover) {
      moves += Count(reach & ~own);
      CaptureKeys(captures, kind);
      const Squares quietTargets = reach & sets.empty;
      if (quietTargets != 0) quiet[quietCount++] = Quiet{quietTargets, static_cast<uint8_t>(sq), static_cast<uint8_t>(kind)};
    }
  }

  void Slider(int sq, int kind, int first, int last) {
    Squares behind = 0;
    const Squares reach = SliderReach<S>(sq, first, last, occupied, sets.kind[1 - S][kKing], behind);
    if (behind != 0) Log(behind);
    Reached(sq, reach, kind);
  }

  // The opponent's king: nothing it attacks is attacked back as far as this
  // pass knows.
  void OpponentKing(int sq) {
    const Squares reach = kTables.king[sq];
    Log(reach);
    kingCaptures |= reach & enemy;
    score += mobility[kKing] * Count(reach & sets.empty) + Cover(reach);
  }

  // The mover's king steps only onto squares the opponent does not attack.
  void MoverKing(int sq) {
    const Squares reach = kTables.king[sq];
    Log(reach);
    const Squares allowed = reach & ~own & ~theirs;
    const bool attacked = (theirs & Bit(sq)) != 0;
    score += Cover(reach);
    if (attacked) {
      w.gen.inCheck[S] = true;
      score -= mobility[kKing];
      if ((opponent->twice & Bit(sq)) != 0) score -= kDoubleCheckPenalty;
      score -= Weigh(reach & theirs & enemy);
    } else {
      score += mobility[kKing] * Count(allowed & sets.empty);
    }
    kingCaptures |= allowed & enemy;
    moves += Count(allowed);
    CaptureKeys(allowed & enemy, kKing);
    if ((allowed & sets.empty) != 0) Best(kKeyQuietBase + MostCentral(allowed & sets.empty) - CentreOf(sq));
    for (Squares t = CastlingTargets(sq); t != 0; t &= t - 1) {
      ++moves;
      Best(kKeyQuietBase + CentreOf(Lowest(t)) - CentreOf(sq));
    }
  }

  // The squares the king on sq castles onto, as KingMoves writes them: from
  // a square not attacked, over an empty one not attacked onto another,
  // next to the rook's empty neighbour.
  Squares CastlingTargets(int sq) const {
    const PositionState& st = w.pos.search.st;
    const bool kingSide = st.castling[CastleIndex(S, false)];
    const bool queenSide = st.castling[CastleIndex(S, true)];
    if ((!kingSide && !queenSide) || (theirs & Bit(sq)) != 0) return 0;
    if (board.anyFileCastling) [[unlikely]] {
      Squares targets = 0;
      if (AnyFileCastleOpen(1)) targets |= Bit(Square(board.castlingPaths[S][1].kingTo));
      if (AnyFileCastleOpen(0)) targets |= Bit(Square(board.castlingPaths[S][0].kingTo));
      return targets;
    }
    const Squares free = sets.empty & ~theirs;
    const int file = sq % kFiles;
    Squares targets = 0;
    if (kingSide && file < kFiles - 2 && (free & Bit(sq + 1)) != 0 && (free & Bit(sq + 2)) != 0 &&
        b[board.rookHome[S][0] - 1] == kEmpty)
      targets |= Bit(sq + 2);
    if (queenSide && file > 1 && (free & Bit(sq - 1)) != 0 && (free & Bit(sq - 2)) != 0 &&
        b[board.rookHome[S][1] + 1] == kEmpty)
      targets |= Bit(sq - 2);
    return targets;
  }

  // Castling by the Chess960 rule, which also covers the standard array:
  // the path's squares empty but for the king and the rook, the king's
  // squares not attacked.
  bool AnyFileCastleOpen(int wing) const {
    if (!w.pos.search.st.castling[CastleIndex(S, wing == 1)]) return false;
    const CastlingPath& path = board.castlingPaths[S][wing];
    return (path.emptySet & ~sets.empty) == 0 && (path.safeSet & theirs) == 0;
  }

  // Everything but the moves themselves.
  void Survey() {
    const PositionState& st = w.pos.search.st;
    if (st.castling[CastleIndex(S, false)]) score += kKingSideCastleBonus;
    if (st.castling[CastleIndex(S, true)]) score += kQueenSideCastleBonus;
    score += sets.material[S];
    Pawns(weights.style.pawnStructure);
    for (Squares s = sets.kind[S][kKnight]; s != 0; s &= s - 1) Reached(Lowest(s), kTables.knight[Lowest(s)], kKnight);
    for (Squares s = sets.kind[S][kBishop]; s != 0; s &= s - 1) Slider(Lowest(s), kBishop, 0, 3);
    for (Squares s = sets.kind[S][kRook]; s != 0; s &= s - 1) Slider(Lowest(s), kRook, 4, 7);
    for (Squares s = sets.kind[S][kQueen]; s != 0; s &= s - 1) Slider(Lowest(s), kQueen, 0, 7);
    for (Squares s = sets.kind[S][kKing]; s != 0; s &= s - 1) {
      if constexpr (kMover) MoverKing(Lowest(s));
      else OpponentKing(Lowest(s));
    }
    if constexpr (kMover) {
      // Quiet keys only matter when no capture or promotion beats them all.
      if (bestKey <= kBestQuietKey) QuietKeys();
    }
    const Squares captures = (reachAll & enemy) | kingCaptures;
    w.gen.captureState[S] = captures != 0 ? 1 : 0;
    if ((captures & sets.kind[1 - S][kKing]) != 0) w.gen.inCheck[1 - S] = true;
  }

  // ---- The moves one by one (mover), reading the opponent's map.
  [[gnu::always_inline]] void Record(int from, int to, int piece, int8_t type = kOrdinary) {
    RecordMove(from, to, piece, b[to], type);
  }

  // `content` is what the move takes: a castling king may land where its own
  // rook stands and takes nothing.
  [[gnu::always_inline]] void RecordMove(int from, int to, int piece, int content, int8_t type) {
    const uint8_t key = OrderingKey(material, Rel(piece), -Rel(content), theirMap[to], centre[from], centre[to], type);
    const uint64_t record = key | uint64_t{static_cast<uint8_t>(from)} << 8 | uint64_t{static_cast<uint8_t>(to)} << 16 |
                            uint64_t{static_cast<uint8_t>(piece)} << 24 | uint64_t{static_cast<uint8_t>(content)} << 32 |
                            uint64_t{static_cast<uint8_t>(type)} << 40;
    std::memcpy(static_cast<void*>(write++), &record, sizeof record);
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
        if (kZone[S] & Bit(Square(t))) RecordPromotions(from, t, piece);
        else Record(from, t, piece);
      } else if (c == kEmpty && t == epCell) {
        Record(from, t, piece, kEnPassant);
      }
    }
    const int t = from + D(kForward);
    if (b[t] != kEmpty) return;
    if (kZone[S] & Bit(Square(t))) {
      RecordPromotions(from, t, piece);
      return;
    }
    const bool twice = (kBand[S] & Bit(Square(t))) && b[t + D(kForward)] == kEmpty;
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
      if (kCapturesOnly && c == kEmpty) ++write;
      else Record(from, t, piece);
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
    const uint64_t base = uint64_t{static_cast<uint8_t>(from)} << 8 | uint64_t{static_cast<uint8_t>(piece)} << 24;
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
    const uint64_t record = base | static_cast<uint8_t>(key) | uint64_t{static_cast<uint8_t>(to)} << 16;
    std::memcpy(static_cast<void*>(write++), &record, sizeof record);
  }

  [[gnu::always_inline]] void CaptureRecord(uint64_t base, int sq, int vm) {
    const int to = kTables.cell[sq];
    const int vc = material[sets.kindAt[sq]];
    const int key = kKeyCaptureBase + (theirMap[to] != 0 ? (vc - vm) / kKeyMaterialDivisor : vc / kKeyMaterialDivisor);
    const uint64_t record = base | static_cast<uint8_t>(key) | uint64_t{static_cast<uint8_t>(to)} << 16 |
                            uint64_t{static_cast<uint8_t>(sets.code[sq])} << 32;
    std::memcpy(static_cast<void*>(write++), &record, sizeof record);
  }

  template <bool kCapturesOnly>
  void KingMoves(int from, int piece) {
    const bool attacked = theirMap[from] > 0;
    const PositionState& st = w.pos.search.st;
    for (int i = 0; i < kKingSteps; ++i) {
      const int t = from + D(i);
      const int c = b[t];
      if (c == kWall || Rel(c) > 0 || theirMap[t] > 0) continue;
      if (kCapturesOnly && c == kEmpty) ++write;
      else Record(from, t, piece);
      if (c != kEmpty || attacked) continue;
      if (i == kFileUp && st.castling[CastleIndex(S, false)] && !board.anyFileCastling) {
        Castle<kCapturesOnly>(t + D(kFileUp), board.rookHome[S][0] - 1, kCastleKingSide, piece, from);
      } else if (i == kFileDown && st.castling[CastleIndex(S, true)] && !board.anyFileCastling) {
        Castle<kCapturesOnly>(t + D(kFileDown), board.rookHome[S][1] + 1, kCastleQueenSide, piece, from);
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
    if (!AnyFileCastleOpen(wing)) return;
    if (kCapturesOnly) {
      ++write;
      return;
    }
    RecordMove(from, board.castlingPaths[S][wing].kingTo, piece, kEmpty, type);
  }

  template <bool kCapturesOnly>
  void Castle(int to, int rookNeighbour, int8_t type, int piece, int from) {
    if (theirMap[to] != 0 || b[to] != kEmpty || b[rookNeighbour] != kEmpty) return;
    if (kCapturesOnly) ++write;
    else Record(from, to, piece, type);
  }

  template <bool kCapturesOnly>
  void PieceMoves(int sq, int piece) {
    const int from = kTables.cell[sq];
    switch (Rel(piece)) {
      case kPawn: PawnMoves<kCapturesOnly>(from, piece); break;
      case kKnight: KnightMoves<kCapturesOnly>(from, piece); break;
      case kBishop: SliderMoves<kCapturesOnly>(sq, piece, kBishop, 0, 3); break;
      case kRook: SliderMoves<kCapturesOnly>(sq, piece, kRook, 4, 7); break;
      case kQueen: SliderMoves<kCapturesOnly>(sq, piece, kQueen, 0, 7); break;
      default: KingMoves<kCapturesOnly>(from, piece); break;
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
    Plan(plan, threshold);
    if (plan.whole != 0 || w.pos.search.st.epSquare != 0) {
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
      if ((plan.whole & Bit(sq)) != 0) PieceMoves<false>(sq, b[kTables.cell[sq]]);
      else PieceMoves<true>(sq, b[kTables.cell[sq]]);
      spans[i] = MoveSpan{place[sq], static_cast<uint16_t>(write - start)};
    }
    write = start + next;
    return pieces;
  }

  void Begin(Move* start, const uint8_t* opponentMap) {
    theirMap = opponentMap;
    write = start;
    epCell = w.pos.search.st.epSquare;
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

  // ---- Which moves of a piece may reach a threshold (mover): any capture
  // or promotion may; a quiet move's key is at most QuietBound, and only
  // from a square no more central than kKeyQuietBase + 4 - threshold.
  struct TriedPlan {
    Squares whole = 0;     // pieces written whole
    Squares captures = 0;  // pieces written for their captures and en passant
    uint8_t moves[kSquares] = {};  // the number of moves of each piece
  };

  int QuietBound(int sq, Squares quiet) const {
    const Squares free = quiet & ~theirs;
    return free != 0 ? kKeyQuietBase + MostCentral(free) - CentreOf(sq) : kBestAttackedQuietKey;
  }

  static Squares QuietReachable(int threshold) {
    Squares from = 0;
    for (int ring = 1; ring <= kCentreWeights && ring <= kKeyQuietBase + kCentreWeights - threshold; ++ring)
      from |= kRings.of[ring];
    return from;
  }

  void PlanPiece(TriedPlan& plan, int sq, Squares targets, Squares reachable, int threshold) const {
    targets &= ~own;
    const Squares at = Bit(sq);
    plan.moves[sq] = static_cast<uint8_t>(Count(targets));
    if ((targets & enemy) != 0) plan.captures |= at;
    if ((reachable & at) != 0 && QuietBound(sq, targets & sets.empty) >= threshold) plan.whole |= at;
  }

  void Plan(TriedPlan& plan, int threshold) const {
    const Squares reachable = QuietReachable(threshold);
    for (Squares s = sets.kind[S][kKnight]; s != 0; s &= s - 1)
      PlanPiece(plan, Lowest(s), kTables.knight[Lowest(s)], reachable, threshold);
    for (Squares s = sets.kind[S][kBishop]; s != 0; s &= s - 1)
      PlanPiece(plan, Lowest(s), DiagonalReach(Lowest(s), occupied), reachable, threshold);
    for (Squares s = sets.kind[S][kRook]; s != 0; s &= s - 1)
      PlanPiece(plan, Lowest(s), StraightReach(Lowest(s), occupied), reachable, threshold);
    for (Squares s = sets.kind[S][kQueen]; s != 0; s &= s - 1)
      PlanPiece(plan, Lowest(s), DiagonalReach(Lowest(s), occupied) | StraightReach(Lowest(s), occupied), reachable,
                threshold);
    for (Squares s = sets.kind[S][kKing]; s != 0; s &= s - 1) {
      const int sq = Lowest(s);
      const Squares steps = kTables.king[sq] & ~own & ~theirs;
      const Squares castlings = CastlingTargets(sq);
      plan.moves[sq] = static_cast<uint8_t>(Count(steps) + Count(castlings));
      if ((steps & enemy) != 0) plan.captures |= Bit(sq);
      if ((reachable & Bit(sq)) != 0 && QuietBound(sq, (steps & sets.empty) | castlings) >= threshold)
        plan.whole |= Bit(sq);
    }
    PlanPawns(plan, reachable, threshold);
  }

  void PlanPawns(TriedPlan& plan, Squares reachable, int threshold) const {
    Squares takes = enemy;
    const int epCellNow = w.pos.search.st.epSquare;
    if (epCellNow >= kFirstCell && b[epCellNow] == kEmpty) {
      const int ep = Square(epCellNow);
      if (ep >= 0 && ep < kSquares && kTables.cell[ep] == epCellNow) takes |= Bit(ep);
    }
    for (Squares s = sets.kind[S][kPawn]; s != 0; s &= s - 1) {
      const int sq = Lowest(s);
      const Squares at = Bit(sq);
      const Squares step = Forward<S>(at) & sets.empty;
      const Squares hits = (TowardFileA<S>(at) | TowardFileH<S>(at)) & takes;
      if ((Forward<S>(at) & kZone[S]) != 0) {
        plan.moves[sq] = static_cast<uint8_t>(kPromotionKinds * Count(hits | step));
        plan.whole |= at;
        continue;
      }
      const Squares twice = Forward<S>(step & kBand[S]) & sets.empty;
      plan.moves[sq] = static_cast<uint8_t>(Count(hits | step | twice));
      if (hits != 0) plan.captures |= at;
      if ((reachable & at) != 0 && QuietBound(sq, step | twice) >= threshold) plan.whole |= at;
    }
  }
};


template <int S>
bool RunPair(Worker& w, PassResults& results, bool withMoves) {
  StandardPassState& state = w.passes;
  const PieceCode* b = w.pos.search.board;
  Pass<1 - S, false> opponent(w, b, state.sets, nullptr);
  opponent.Survey();
  state.opponent = opponent.log;
  results.opponentScore = opponent.score;
  Pass<S, true> mover(w, b, state.sets, &state.opponent);
  mover.Survey();
  results.moverScore = mover.score;
  results.bestKey = static_cast<uint8_t>(std::max<int>(results.bestKey, mover.bestKey));
  // A list that would not fit its room is left to the general passes,
  // which stop at its end.
  if (mover.moves > RoomEnd(w, w.pos.listStart) - w.pos.listStart) return false;
  results.write = w.pos.listStart + mover.moves;
  state.moves = mover.moves;
  results.listWritten = withMoves;
  if (!withMoves) return true;
  CountAttacks<1 - S>(state.sets).Store(w.gen.attacks[1 - S]);
  CountAttacks<S>(state.sets).Store(w.gen.attacks[S]);
  mover.WriteMoves(w.pos.listStart, w.gen.attacks[1 - S]);
  return true;
}

template <int S>
void WritePending(Worker& w, int threshold) {
  StandardPassState& state = w.passes;
  Pass<S, true> mover(w, w.pos.search.board, state.sets, &state.opponent);
  if (threshold <= 0) {
    CountAttacks<1 - S>(state.sets).Store(w.gen.attacks[1 - S]);
    mover.WriteMoves(state.list, w.gen.attacks[1 - S]);
    return;
  }
  std::memset(static_cast<void*>(state.list), 0, sizeof(Move) * static_cast<size_t>(state.moves));
  w.gen.triedSpanCount = mover.WriteTriedMoves(state.list, state.opponentMap, threshold, w.gen.triedSpans);
}

// Whether a pawn, knight or line piece of side A attacks square k: the
// first occupied square along each line from k is the piece whose reach
// ends there.
template <int A>
bool PiecesAttack(const PieceSets& sets, int k) {
  const Squares occupied = ~sets.empty;
  const Squares pawns = sets.kind[A][kPawn];
  return ((TowardFileA<A>(pawns) | TowardFileH<A>(pawns)) & Bit(k)) != 0 ||
         (kTables.knight[k] & sets.kind[A][kKnight]) != 0 ||
         (DiagonalReach(k, occupied) & (sets.kind[A][kBishop] | sets.kind[A][kQueen])) != 0 ||
         (StraightReach(k, occupied) & (sets.kind[A][kRook] | sets.kind[A][kQueen])) != 0;
}

// Whether such a piece of side S attacks a king of the other side.
template <int S>
bool KingAttackedByPieces(const PieceSets& sets) {
  for (Squares kings = sets.kind[1 - S][kKing]; kings != 0; kings &= kings - 1) {
    if (PiecesAttack<S>(sets, Lowest(kings))) return true;
  }
  return false;
}

// What a generation finds as inCheck[S] for a side with one king: a
// piece of the other side, its king included, attacks that king. -1 when
// the side has several kings (a king may then stand behind another).
template <int S>
int OneKingInCheck(const PieceSets& sets) {
  const Squares kings = sets.kind[S][kKing];
  if (kings == 0) return 0;
  if ((kings & (kings - 1)) != 0) return -1;
  const int k = Lowest(kings);
  return PiecesAttack<1 - S>(sets, k) || (kTables.king[k] & sets.kind[1 - S][kKing]) != 0;
}

// The pieces of side A giving check to the king on k, and the squares
// that answer a single check: the checker and what lies between.
template <int A>
void Checks(const PieceSets& sets, int k, KingGuard& guard) {
  const Squares occupied = ~sets.empty;
  const Squares diagonal = DiagonalReach(k, occupied);
  const Squares straight = StraightReach(k, occupied);
  // An enemy pawn attacks k from the squares a pawn of ours on k would.
  const Squares pawnPlaces = TowardFileA<1 - A>(Bit(k)) | TowardFileH<1 - A>(Bit(k));
  guard.checkers = (pawnPlaces & sets.kind[A][kPawn]) | (kTables.knight[k] & sets.kind[A][kKnight]) |
                   (diagonal & (sets.kind[A][kBishop] | sets.kind[A][kQueen])) |
                   (straight & (sets.kind[A][kRook] | sets.kind[A][kQueen]));
  if (guard.checkers == 0 || (guard.checkers & (guard.checkers - 1)) != 0) return;
  const int c = Lowest(guard.checkers);
  // Two reaches of one family meet only between the two squares.
  Squares between = 0;
  if ((diagonal & guard.checkers) != 0) between = diagonal & DiagonalReach(c, occupied);
  else if ((straight & guard.checkers) != 0) between = straight & StraightReach(c, occupied);
  guard.evasions = guard.checkers | between;
}

// Own pieces that alone stand between the king on k and a line piece of
// side A that moves along that line.
template <int A>
Squares Pinned(const PieceSets& sets, int k) {
  const Squares occupied = ~sets.empty;
  const Squares own = sets.side[1 - A];
  Squares pinned = 0;
  const Squares diagonalNear = DiagonalReach(k, occupied);
  const Squares diagonalFar = DiagonalReach(k, occupied ^ (diagonalNear & own)) & ~diagonalNear;
  for (Squares s = diagonalFar & (sets.kind[A][kBishop] | sets.kind[A][kQueen]); s != 0; s &= s - 1)
    pinned |= diagonalNear & DiagonalReach(Lowest(s), occupied) & own;
  const Squares straightNear = StraightReach(k, occupied);
  const Squares straightFar = StraightReach(k, occupied ^ (straightNear & own)) & ~straightNear;
  for (Squares s = straightFar & (sets.kind[A][kRook] | sets.kind[A][kQueen]); s != 0; s &= s - 1)
    pinned |= straightNear & StraightReach(Lowest(s), occupied) & own;
  return pinned;
}

template <int M>
KingGuard GuardOf(const PieceSets& sets) {
  KingGuard guard;
  const Squares kings = sets.kind[M][kKing];
  if (kings == 0 || (kings & (kings - 1)) != 0) return guard;
  const int k = Lowest(kings);
  guard.known = true;
  guard.king = static_cast<int8_t>(k);
  Checks<1 - M>(sets, k, guard);
  guard.pinned = Pinned<1 - M>(sets, k);
  return guard;
}

}  // namespace

KingGuard StandardKingGuard(Worker& w, int mover) {
  StandardPassState& state = w.passes;
  if (!ReadPieces(w.pos.search.board, state.sets)) return KingGuard{};
  return mover == 0 ? GuardOf<0>(state.sets) : GuardOf<1>(state.sets);
}

int StandardInCheck(Worker& w, int side) {
  StandardPassState& state = w.passes;
  if (!ReadPieces(w.pos.search.board, state.sets)) return -1;
  return side == 0 ? OneKingInCheck<0>(state.sets) : OneKingInCheck<1>(state.sets);
}

bool StandardKingAttacked(Worker& w) {
  StandardPassState& state = w.passes;
  if (!ReadPieces(w.pos.search.board, state.sets)) return false;
  return w.pos.search.st.side == 0 ? KingAttackedByPieces<0>(state.sets) : KingAttackedByPieces<1>(state.sets);
}

bool RunStandardPasses(Worker& w, PassResults& results, bool withMoves) {
  StandardPassState& state = w.passes;
  if (!ReadPieces(w.pos.search.board, state.sets)) return false;
  state.side = w.pos.search.st.side;
  state.list = w.pos.listStart;
  return state.side == 0 ? RunPair<0>(w, results, withMoves) : RunPair<1>(w, results, withMoves);
}

void WritePendingMoves(Worker& w, int threshold) {
  if (w.passes.side == 0) WritePending<0>(w, threshold);
  else WritePending<1>(w, threshold);
}

}  // namespace tolgar::generation
