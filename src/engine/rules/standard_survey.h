// The survey of one side in standard chess: attack counts, side score,
// the flags, and for the side to move the number of its moves and their
// best ordering key, all from sets of squares without writing a move.
// The opponent's survey (kMover false) runs first: the mover's sees the
// squares it attacks. `Parts` keeps what each term counts toward, for a
// score taken apart; the search's walk keeps nothing (`NoParts`).
#pragma once

#include "engine/eval/score_parts.h"
#include "engine/eval/weights.h"
#include "engine/rules/generator.h"
#include "engine/rules/standard_sets.h"

namespace tolgar::generation::standard {

template <int S, bool kMover, class Parts = NoParts>
struct SideSurvey : SideView {
  Generator& gen;             // the flags are written as found
  const AttackLog* opponent;  // mover only
  Counter theirCounts;        // the opponent's counts, once asked for
  bool counted = false;
  const int16_t* material = EvalWeights::kMaterial;
  const int16_t* threat = weights.threat;
  const int16_t* mobility = weights.mobility;
  AttackLog log;         // opponent only: the mover's is never read
  Squares reachAll = 0;  // by every piece but the king
  Squares kingCaptures = 0;
  int32_t score = 0;
  [[no_unique_address]] Parts parts;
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

  SideSurvey(const Position& position, const PieceSets& s, Generator& g, const AttackLog* opponentLog)
      : SideView(position, s, S, kMover ? opponentLog->once : 0), gen(g), opponent(opponentLog) {}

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
  void Score(ScorePart part, int32_t x) {
    score += x;
    parts.Add(part, x);
  }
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
      if (free != 0)
        Best(kKeyQuietBase + MostCentral(free) - CentreOf(quiet[i].sq));
      else
        attackedOnly = true;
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
    Score(ScorePart::kThreats, Weigh(towardFileA & enemy) + Weigh(towardFileH & enemy));
    const Squares beside = ((pawns & ~kFileH) << 1) & pawns;
    Score(ScorePart::kPawnStructure,
          pawnBonus * (Count(towardFileA & pawns) + Count(towardFileH & pawns) + 2 * Count(beside)));
    const Squares step = Forward<S>(pawns) & sets.empty;
    const Squares plain = step & ~kZone[S];
    const Squares promoting = step & kZone[S];
    const Squares twice = Forward<S>(plain & kBand[S]) & sets.empty;
    Score(ScorePart::kPawnStructure, 2 * material[kPawn] * Count(promoting));
    Score(ScorePart::kMobility, mobility[kPawn] * (Count(plain) + Count(twice)));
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
      if (bonus == 0)
        pawnsAttackedOnly |= targets;
      else
        Best(AttackedQuietKey(kPawn, targets) + bonus);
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
    const int ep = EnPassantSquare();
    if (ep < 0) return;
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
    Score(ScorePart::kMobility, mobility[kind] * Count(reach & sets.empty));
    Score(ScorePart::kThreats, Weigh(captures));
    if constexpr (kMover) {
      moves += Count(reach & ~own);
      CaptureKeys(captures, kind);
      const Squares quietTargets = reach & sets.empty;
      if (quietTargets != 0)
        quiet[quietCount++] = Quiet{quietTargets, static_cast<uint8_t>(sq), static_cast<uint8_t>(kind)};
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
    Score(ScorePart::kMobility, mobility[kKing] * Count(reach & sets.empty));
    Score(ScorePart::kKingCover, Cover(reach));
  }

  // The mover's king steps only onto squares the opponent does not attack.
  void MoverKing(int sq) {
    const Squares reach = kTables.king[sq];
    Log(reach);
    const Squares allowed = reach & ~own & ~theirs;
    const bool attacked = (theirs & Bit(sq)) != 0;
    Score(ScorePart::kKingCover, Cover(reach));
    if (attacked) {
      gen.inCheck[S] = true;
      Score(ScorePart::kKingSafety, -mobility[kKing]);
      if ((opponent->twice & Bit(sq)) != 0) Score(ScorePart::kKingSafety, -kDoubleCheckPenalty);
      Score(ScorePart::kKingSafety, -Weigh(reach & theirs & enemy));
    } else {
      Score(ScorePart::kMobility, mobility[kKing] * Count(allowed & sets.empty));
    }
    kingCaptures |= allowed & enemy;
    moves += Count(allowed);
    CaptureKeys(allowed & enemy, kKing);
    if ((allowed & sets.empty) != 0) Best(kKeyQuietBase + MostCentral(allowed & sets.empty) - CentreOf(sq));
    for (Squares t = CastlingTargets<S>(sq); t != 0; t &= t - 1) {
      ++moves;
      Best(kKeyQuietBase + CentreOf(Lowest(t)) - CentreOf(sq));
    }
  }


  // Everything but the moves themselves.
  void Survey(int pawnBonus) {
    Score(ScorePart::kCastling, CastlingRightsBonus(st, S));
    Score(ScorePart::kMaterial, sets.material[S]);
    Pawns(pawnBonus);
    for (Squares s = sets.kind[S][kKnight]; s != 0; s &= s - 1) Reached(Lowest(s), kTables.knight[Lowest(s)], kKnight);
    for (Squares s = sets.kind[S][kBishop]; s != 0; s &= s - 1) Slider(Lowest(s), kBishop, 0, 3);
    for (Squares s = sets.kind[S][kRook]; s != 0; s &= s - 1) Slider(Lowest(s), kRook, 4, 7);
    for (Squares s = sets.kind[S][kQueen]; s != 0; s &= s - 1) Slider(Lowest(s), kQueen, 0, 7);
    for (Squares s = sets.kind[S][kKing]; s != 0; s &= s - 1) {
      if constexpr (kMover)
        MoverKing(Lowest(s));
      else
        OpponentKing(Lowest(s));
    }
    if constexpr (kMover) {
      // Quiet keys only matter when no capture or promotion beats them all.
      if (bestKey <= kBestQuietKey) QuietKeys();
    }
    const Squares captures = (reachAll & enemy) | kingCaptures;
    gen.captureState[S] = captures != 0 ? 1 : 0;
    if ((captures & sets.kind[1 - S][kKing]) != 0) gen.inCheck[1 - S] = true;
  }
};

}  // namespace tolgar::generation::standard
