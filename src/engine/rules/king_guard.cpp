// What the pieces of standard chess tell about the kings without a
// generation, read from the sets of squares the passes keep: whether a king
// is attacked, and which moves a guard of the king settles before they are
// made.
#include "engine/rules/generator_parts.h"
#include "engine/rules/standard_sets.h"

namespace tolgar::generation {

namespace {

using namespace bitboards;
using standard::TowardFileA;
using standard::TowardFileH;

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
  if ((diagonal & guard.checkers) != 0)
    between = diagonal & DiagonalReach(c, occupied);
  else if ((straight & guard.checkers) != 0)
    between = straight & StraightReach(c, occupied);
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

KingGuard StandardKingGuard(const Position& position, StandardPassState& state, int mover) {
  if (!state.sets.Read(position.board)) return KingGuard{};
  return mover == 0 ? GuardOf<0>(state.sets) : GuardOf<1>(state.sets);
}

int StandardInCheck(const Position& position, StandardPassState& state, int side) {
  if (!state.sets.Read(position.board)) return -1;
  return side == 0 ? OneKingInCheck<0>(state.sets) : OneKingInCheck<1>(state.sets);
}

bool StandardKingAttacked(const Position& position, StandardPassState& state) {
  if (!state.sets.Read(position.board)) return false;
  return position.st.side == 0 ? KingAttackedByPieces<0>(state.sets) : KingAttackedByPieces<1>(state.sets);
}

}  // namespace tolgar::generation
