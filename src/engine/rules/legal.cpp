// The root's legal moves: each generated move is made and the opponent's
// replies are generated (nothing stored) to see whether the mover's king can
// be taken. Runs once per search, so a full generation per move is affordable.
#include "engine/rules/legal.h"

#include "book/book.h"
#include "engine/rules/generator.h"
#include "engine/rules/make.h"
#include "engine/worker.h"

namespace tolgar {

namespace {

bool IsCastling(const Move& move) { return move.type == kCastleKingSide || move.type == kCastleQueenSide; }

// Generates without storing, so the move list stays as it is, unless the
// answer is known without a generation.
bool KingAttacked(Worker& w, int side) {
  const int known = InCheckWithoutGenerating(w, side);
  if (known >= 0) return known != 0;
  w.gen.storeFlag = false;
  GenerateMoves(w);
  w.gen.storeFlag = true;
  return w.gen.inCheck[side];
}

// Makes the move without switching sides and answers whether the mover's king
// is then safe. Leaves the trial position on the board.
bool KingSafeAfter(Worker& w, int mover) {
  MakeCurrentMove(w);
  w.pos.search.st.epSquare = 0;
  ComputeKeys(w.pos.search);
  return !KingAttacked(w, mover);
}

// The book holds standard chess: a Chess960 game takes it only from the
// standard start.
uint16_t BookWeightAfterMove(Worker& w) {
  if (!BookPresent() || (game.opt.chess960 && !game.standardStart)) return 0;
  SwitchSide(w);  // the book holds positions with the opponent to move
  const BookEntry* entry = FindBookEntry(w.pos.search);
  return entry != nullptr ? entry->weight : 0;
}

}  // namespace

bool MakeIfLegal(Worker& w) {
  const int mover = w.pos.search.st.side;
  const bool royal = !game.opt.kingsNotRoyal;
  if (royal && w.gen.inCheck[mover] && IsCastling(*w.pos.currentMove)) return false;
  MakeCurrentMove(w);
  return !royal || !KingAttacked(w, mover);
}

bool AnyLegalMove(Worker& w) {
  CopyPosition(w.pos.search, w.pos.trialStart);
  GenerateMoves(w);
  const int mover = w.pos.search.st.side;
  const bool inCheck = w.gen.inCheck[mover];
  bool found = false;
  for (int32_t i = 0; i < w.gen.moveCount && !found; ++i) {
    w.pos.currentMove = w.pos.listStart + i;
    // A trial may generate the opponent's replies, which overwrite the flag.
    w.gen.inCheck[mover] = inCheck;
    found = MakeIfLegal(w);
    LoadSearchPosition(w, w.pos.trialStart);
  }
  return found;
}

void FilterLegalMoves(Worker& w) {
  CopyPosition(w.pos.search, w.pos.trialStart);
  const int mover = w.pos.search.st.side;
  const bool royal = !game.opt.kingsNotRoyal;
  const bool wasInCheck = w.gen.inCheck[mover];
  const int32_t count = w.gen.moveCount;
  Move* write = w.pos.listStart;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    Move* move = w.pos.listStart + i;
    w.pos.currentMove = move;
    if (wasInCheck && royal && IsCastling(*move)) continue;
    bool safe = KingSafeAfter(w, mover);
    if (!safe && royal) {
      LoadSearchPosition(w, w.pos.trialStart);
      continue;
    }
    w.legal.bookWeight[kept] = BookWeightAfterMove(w);
    LoadSearchPosition(w, w.pos.trialStart);
    if (write != move) *write = *move;
    ++write;
    w.legal.generatedIndex[kept] = static_cast<uint16_t>(i);
    ++kept;
  }
  w.pos.currentMove = w.pos.listStart + count;
  w.gen.moveCount = kept;
  w.legal.rootMoveCount = kept;
  w.gen.inCheck[mover] = wasInCheck;
}

}  // namespace tolgar
