// Making and unmaking moves on the search position. Keys follow every change
// incrementally; UnmakeMove restores only board and hands, the callers keep
// the rest of the state part themselves.
#include "engine/rules/make.h"

#include "engine/rules/generator.h"
#include "engine/rules/pass_state.h"

namespace tolgar {

// Only the row at index 2 is filled. MakeCurrentMove and UnmakeCurrentMove call through the
// kChessGame row without testing for nullptr, so that constant must keep selecting a filled row.
const RulesEntry kRulesTable[kGameCount] = {
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {&GenerateMoves, &UnmakeMove, &MakeMove},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

namespace {

// The wing values also serve as numbers: side * 2 + wing indexes the castling rights, and
// MakeCastling computes the rook's target from the wing.
constexpr int kKingSide = 0;
constexpr int kQueenSide = 1;

// XOR is its own inverse, so the same call adds a key or removes it. Both halves must change
// together, because the repetition table finds a slot by one and confirms it by the other.
inline void XorKey(PositionState& st, const KeyPair& key) {
  st.indexKey ^= key.index;
  st.checkKey ^= key.check;
}

inline void Key(PositionState& st, int code, int square) { XorKey(st, board.PieceKey(code, square)); }

inline void ClearRight(PositionState& st, int side, int wing) {
  int i = side * 2 + wing;
  // The test keeps a right from being cleared twice, which would XOR its key back in. Side 1's
  // queen-side right, for example, is index 3.
  if (st.castling[i]) {
    st.castling[i] = false;
    XorKey(st, board.castlingKeys[i]);
  }
}

// Captured promoted pieces go to the hand as the piece they were promoted from.
inline int Demote(int code) {
  // Kinds up to 11 map to themselves and the sign is kept: 12 becomes 7, and -16 becomes -3.
  static constexpr int8_t kDemoted[kMaxKind + 1] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 7, 8, 9, 10, 3, 4};
  int kind = code < 0 ? -code : code;
  if (kind > kMaxKind) return code;
  return code < 0 ? -kDemoted[kind] : kDemoted[kind];
}

inline int Kind(int code) { return code < 0 ? -code : code; }

// A move onto a rook home square of the other side takes that side's right away.
inline void ClearRightsAt(PositionState& st, int opponent, int to) {
  if (to == board.rookHome[opponent][kKingSide])
    ClearRight(st, opponent, kKingSide);
  else if (to == board.rookHome[opponent][kQueenSide])
    ClearRight(st, opponent, kQueenSide);
}

// MakeMove has already taken a captured piece out of the key, so the target cell can simply be
// overwritten here.
void MakeOrdinary(Position& p, int from, int to, int piece, int s) {
  PositionState& st = p.st;
  p.board[to] = static_cast<PieceCode>(piece);
  p.board[from] = kEmpty;
  Key(st, piece, from);
  Key(st, piece, to);
  if (Kind(piece) == kRook && from == board.rookHome[s][kKingSide]) {
    ClearRight(st, s, kKingSide);
  } else if (from == board.rookHome[s][kQueenSide]) {
    ClearRight(st, s, kQueenSide);
  }
  // A king leaving home loses both rights at once; ClearRight ignores those already gone.
  if (Kind(piece) == kKing && from == board.kingHome[s]) {
    ClearRight(st, s, kQueenSide);
    ClearRight(st, s, kKingSide);
  }
  ClearRightsAt(st, 1 - s, to);
}

void MakeDoubleStep(Position& p, int from, int to, int piece, int s) {
  PositionState& st = p.st;
  Key(st, piece, from);
  p.board[from] = kEmpty;
  Key(st, piece, to);
  p.board[to] = static_cast<PieceCode>(piece);
  // Only a pawn that could take en passant makes the square part of the key.
  PieceCode enemyPawn = s == 0 ? -kPawn : kPawn;
  if (p.board[to + 1] == enemyPawn || p.board[to - 1] == enemyPawn) {
    XorKey(st, board.enPassantKey);
    // The midpoint is the cell the pawn passed over: with a stride of 10, a step from 31 to 51
    // gives 41. Zero stands for no en-passant square.
    st.epSquare = static_cast<uint8_t>((from + to) / 2);
  }
}

// The rook lands next to the king toward the centre. In Chess960 the king
// may land on the rook's square or the rook on the king's, so both leave
// before either arrives.
void MakeCastling(Position& p, int from, int to, int piece, int s, int wing) {
  PositionState& st = p.st;
  const int rookFrom = board.rookHome[s][wing];
  // The king-side rook lands on to - 1 and the queen-side rook on to + 1; UnmakeMove relies on the
  // same formula to find it.
  const int rookTo = to - 1 + 2 * wing;
  const int rook = p.board[rookFrom];
  p.board[from] = kEmpty;
  p.board[rookFrom] = kEmpty;
  p.board[to] = static_cast<PieceCode>(piece);
  p.board[rookTo] = static_cast<PieceCode>(rook);
  Key(st, piece, from);
  Key(st, piece, to);
  Key(st, rook, rookFrom);
  Key(st, rook, rookTo);
  ClearRight(st, s, kKingSide);
  ClearRight(st, s, kQueenSide);
}

// The record's captured field must be empty for this type: the victim is not on the target cell,
// and MakeMove would otherwise key out and count a second piece.
void MakeEnPassant(Position& p, int from, int to, int piece) {
  PositionState& st = p.st;
  Key(st, piece, from);
  Key(st, piece, to);
  p.board[from] = kEmpty;
  p.board[to] = static_cast<PieceCode>(piece);
  ++st.Hand(-piece);
  // The victim stands one row behind the target, beside the starting cell. A capture from f to f +
  // stride + 1 removes the pawn on f + 1.
  int victim = to > from ? to - board.stride : to + board.stride;
  Key(st, -piece, victim);
  p.board[victim] = kEmpty;
}

void MakePromotion(Position& p, int from, int to, int piece, int s, int kind) {
  PositionState& st = p.st;
  Key(st, piece, from);
  int promoted = s == 0 ? kind : -kind;
  Key(st, promoted, to);
  p.board[from] = kEmpty;
  p.board[to] = static_cast<PieceCode>(promoted);
  ClearRightsAt(st, 1 - s, to);
}

}  // namespace

// Updates only the board and the piece keys. A piece already on the target would stay in the key,
// so the caller must have dealt with it; rights, clock and hands are untouched.
void MovePieceKeyed(Position& p, int from, int to) {
  int piece = p.board[from];
  p.board[to] = static_cast<PieceCode>(piece);
  p.board[from] = kEmpty;
  Key(p.st, piece, from);
  Key(p.st, piece, to);
}

uint32_t IndexKeyAfter(const Position& position, const Move& move) {
  const PositionState& st = position.st;
  uint32_t key = st.indexKey;
  if (st.epSquare != 0) key ^= board.enPassantKey.index;
  const int piece = move.piece;
  int arrived = piece;
  // A type strictly between kOrdinary and kDrop is the promoted kind and takes the mover's sign,
  // so type 5 for a negative piece arrives as -5.
  if (move.type > kOrdinary && move.type < kDrop) arrived = piece < 0 ? -move.type : move.type;
  if (move.type != kDrop) key ^= board.PieceKey(piece, move.from).index;
  key ^= board.PieceKey(arrived, move.to).index;
  if (move.captured != kEmpty) key ^= board.PieceKey(move.captured, move.to).index;
  return key;
}

void MakeMove(Position& p, const Move& move) {
  PositionState& st = p.st;
  int from = move.from, to = move.to, piece = move.piece, captured = move.captured;
  int s = piece < 0 ? 1 : 0;
  // The old en-passant key must go before the move is made. There is one key for all squares, so
  // if MakeDoubleStep added it again first, the two would cancel.
  if (st.epSquare != 0) {
    XorKey(st, board.enPassantKey);
    st.epSquare = 0;
  }
  if (captured != kEmpty) {
    Key(st, captured, to);
    // The hand is indexed by the captured piece's own code, with the loser's sign. That is why a
    // drop takes its piece from Hand(-piece).
    ++st.Hand(Demote(captured));
  }
  switch (move.type) {
    case kOrdinary:
      MakeOrdinary(p, from, to, piece, s);
      break;
    case kDoubleStep:
      MakeDoubleStep(p, from, to, piece, s);
      break;
    case kDrop:
      Key(st, piece, to);
      p.board[to] = static_cast<PieceCode>(piece);
      --st.Hand(-piece);
      break;
    case kCastleKingSide:
      MakeCastling(p, from, to, piece, s, kKingSide);
      break;
    case kCastleQueenSide:
      MakeCastling(p, from, to, piece, s, kQueenSide);
      break;
    case kEnPassant:
      MakeEnPassant(p, from, to, piece);
      break;
    default:
      // Every remaining type is a promotion, and the type itself is the new kind.
      MakePromotion(p, from, to, piece, s, move.type);
      break;
  }
  // The record's piece is the one before the move, so promotions and en-passant captures count as
  // pawn moves and reset the clock.
  if (Kind(piece) == kPawn || captured != kEmpty)
    st.halfmoveClock = 0;
  else
    ++st.halfmoveClock;
}

// Works from the record and the board alone, so moves must be taken back in reverse order. Keys,
// clock, en-passant square and castling rights keep their values from after the move.
void UnmakeMove(Position& p, const Move& move) {
  PositionState& st = p.st;
  int from = move.from, to = move.to, piece = move.piece, captured = move.captured;
  switch (move.type) {
    case kDoubleStep:
      p.board[from] = static_cast<PieceCode>(piece);
      p.board[to] = kEmpty;
      break;
    case kDrop:
      p.board[to] = kEmpty;
      ++st.Hand(-piece);
      break;
    case kCastleKingSide:
    case kCastleQueenSide: {
      int wing = move.type == kCastleKingSide ? kKingSide : kQueenSide;
      int s = piece < 0 ? 1 : 0;
      int rookNow = to - 1 + 2 * wing;
      // The rook is read before either cell is cleared, and both are cleared before anything is
      // put back, since in Chess960 the old and new cells may coincide.
      PieceCode rook = p.board[rookNow];
      p.board[to] = kEmpty;
      p.board[rookNow] = kEmpty;
      p.board[from] = static_cast<PieceCode>(piece);
      p.board[board.rookHome[s][wing]] = rook;
      break;
    }
    case kEnPassant: {
      p.board[from] = static_cast<PieceCode>(piece);
      p.board[to] = kEmpty;
      --st.Hand(-piece);
      int victim = to > from ? to - board.stride : to + board.stride;
      p.board[victim] = static_cast<PieceCode>(-piece);
      break;
    }
    default:  // ordinary moves and promotions
      // Putting back the record's piece turns a promoted piece into the pawn again, and an empty
      // captured code clears the target.
      p.board[from] = static_cast<PieceCode>(piece);
      p.board[to] = static_cast<PieceCode>(captured);
      break;
  }
  if (captured != kEmpty) --st.Hand(Demote(captured));
}

void MakeCurrentMove(SearchBoard& pos) {
  if (pos.currentMove != nullptr)
    kRulesTable[kChessGame].make(pos.search, *pos.currentMove);
  else
    ++pos.search.st.halfmoveClock;
}

void UnmakeCurrentMove(SearchBoard& pos) {
  if (pos.currentMove != nullptr) kRulesTable[kChessGame].unmake(pos.search, *pos.currentMove);
}

// The positions of the game: slot from the index key, confirmation by the
// check key, linear probing. A full table takes no new position, so a probe
// visits every slot at most once.
RepetitionTable repetitions;

namespace {

// Masking works as a remainder only while the slot count is a power of two: index key 4100 starts
// at slot 4, and slot 2047 is followed by 0.
constexpr uint32_t kRepetitionMask = kRepetitionSlots - 1;

// The slot holding the check key, or the free slot where it would go, or -1.
int32_t ProbeRepetitions(const PositionState& st) {
  uint32_t slot = st.indexKey & kRepetitionMask;
  for (int32_t visited = 0; visited < kRepetitionSlots; ++visited) {
    // A zero count marks a free slot whatever its check key holds. Removing a single entry would
    // cut the probe chain of positions stored beyond it, so the table is only cleared whole.
    if (repetitions.count[slot] == 0 || repetitions.checkKey[slot] == st.checkKey) {
      return static_cast<int32_t>(slot);
    }
    slot = (slot + 1) & kRepetitionMask;
  }
  return -1;
}

}  // namespace

void RecordPosition(const Position& position) {
  int32_t slot = ProbeRepetitions(position.st);
  if (slot < 0) return;
  if (repetitions.count[slot] == 0) {
    repetitions.checkKey[slot] = position.st.checkKey;
    ++repetitions.used;
  }
  ++repetitions.count[slot];
}

// The count includes the current position if it was recorded. A position not found gives 0, also
// when the table is full.
uint32_t CountRepetitions(const Position& position) {
  int32_t slot = ProbeRepetitions(position.st);
  return slot < 0 ? 0 : repetitions.count[slot];
}

void ResetRepetitions(Position& position) {
  for (int32_t i = 0; i < kRepetitionSlots; ++i) {
    repetitions.checkKey[i] = 0;
    repetitions.count[i] = 0;
  }
  repetitions.used = 0;
  // The keys must be set before RecordPosition uses them to choose a slot. The starting position
  // then counts once.
  ComputeKeys(position);
  RecordPosition(position);
}

}  // namespace tolgar
