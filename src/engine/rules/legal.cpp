// The root's legal moves: each generated move is made and the opponent's
// replies are generated (nothing stored) to see whether the mover's king can
// be taken. Runs once per search, so a full generation per move is affordable.
#include "engine/rules/legal.h"

#include "book/book.h"
#include "engine/rules/generator.h"
#include "engine/rules/make.h"

namespace tolgar {

LegalFilter legal;

namespace {

// The position the filter returns to after each trial; too large for the stack
// of a thread that may be small, and the filter is not re-entrant anyway.
Position savedPosition;

bool IsCastling(const Move& move) { return move.type == kCastleKingSide || move.type == kCastleQueenSide; }

// Generates without storing, so the move list stays as it is, unless the
// answer is known without a generation.
bool KingAttacked(int side) {
  const int known = InCheckWithoutGenerating(side);
  if (known >= 0) return known != 0;
  generator.storeFlag = false;
  GenerateMoves();
  generator.storeFlag = true;
  return generator.inCheck[side];
}

// Makes the move without switching sides and answers whether the mover's king
// is then safe. Leaves the trial position on the board.
bool KingSafeAfter(int mover) {
  MakeCurrentMove();
  board.search.st.epSquare = 0;
  ComputeKeys(board.search);
  return !KingAttacked(mover);
}

uint16_t BookWeightAfterMove() {
  if (!BookPresent()) return 0;
  SwitchSide();  // the book holds positions with the opponent to move
  const BookEntry* entry = FindBookEntry(board.search);
  return entry != nullptr ? entry->weight : 0;
}

}  // namespace

bool MakeIfLegal() {
  const int mover = board.search.st.side;
  const bool royal = !game.opt.kingsNotRoyal;
  if (royal && generator.inCheck[mover] && IsCastling(*board.currentMove)) return false;
  MakeCurrentMove();
  return !royal || !KingAttacked(mover);
}

bool AnyLegalMove() {
  CopyPosition(board.search, savedPosition);
  GenerateMoves();
  const int mover = board.search.st.side;
  const bool inCheck = generator.inCheck[mover];
  bool found = false;
  for (int32_t i = 0; i < generator.moveCount && !found; ++i) {
    board.currentMove = board.listStart + i;
    // A trial may generate the opponent's replies, which overwrite the flag.
    generator.inCheck[mover] = inCheck;
    found = MakeIfLegal();
    CopyPosition(savedPosition, board.search);
  }
  return found;
}

void FilterLegalMoves() {
  CopyPosition(board.search, savedPosition);
  const int mover = board.search.st.side;
  const bool royal = !game.opt.kingsNotRoyal;
  const bool wasInCheck = generator.inCheck[mover];
  const int32_t count = generator.moveCount;
  Move* write = board.listStart;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    Move* move = board.listStart + i;
    board.currentMove = move;
    if (wasInCheck && royal && IsCastling(*move)) continue;
    bool safe = KingSafeAfter(mover);
    if (!safe && royal) {
      CopyPosition(savedPosition, board.search);
      continue;
    }
    legal.bookWeight[kept] = BookWeightAfterMove();
    CopyPosition(savedPosition, board.search);
    if (write != move) *write = *move;
    ++write;
    legal.generatedIndex[kept] = static_cast<uint16_t>(i);
    ++kept;
  }
  board.currentMove = board.listStart + count;
  generator.moveCount = kept;
  legal.rootMoveCount = kept;
  generator.inCheck[mover] = wasInCheck;
}

}  // namespace tolgar
