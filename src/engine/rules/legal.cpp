// The root's legal moves: each generated move is made and the opponent's
// replies are generated (nothing stored) to see whether the mover's king can
// be taken. Runs once per search, so a full generation per move is affordable.
#include "engine/rules/legal.h"

#include "book/book.h"
#include "book/polyglot_book.h"
#include "book/polyglot_key.h"
#include "engine/rules/generator.h"
#include "engine/rules/make.h"
#include "engine/rules/pass_state.h"

namespace tolgar {

namespace {

bool IsCastling(const Move& move) { return move.type == kCastleKingSide || move.type == kCastleQueenSide; }

// Generates without storing, so the move list stays as it is, unless the
// answer is known without a generation.
bool KingAttacked(SearchBoard& pos, Generator& gen, StandardPassState& sets, int side) {
  const int known = InCheckWithoutGenerating(pos.search, gen, sets, side);
  if (known >= 0) return known != 0;
  gen.storeFlag = false;
  GenerateMoves(pos, gen, sets);
  gen.storeFlag = true;
  return gen.inCheck[side];
}

// Makes the move without switching sides and answers whether the mover's king
// is then safe. Leaves the trial position on the board.
bool KingSafeAfter(SearchBoard& pos, Generator& gen, StandardPassState& sets, int mover) {
  MakeCurrentMove(pos);
  pos.search.st.epSquare = 0;
  ComputeKeys(pos.search);
  return !KingAttacked(pos, gen, sets, mover);
}

// The book holds standard chess: a Chess960 game takes it only from the
// standard start.
uint16_t BookWeightAfterMove(SearchBoard& pos) {
  if (!BookPresent() || (game.opt.chess960 && !game.standardStart)) return 0;
  SwitchSide(pos);  // the book holds positions with the opponent to move
  const BookEntry* entry = FindBookEntry(pos.search);
  return entry != nullptr ? entry->weight : 0;
}

// A Polyglot book holds standard chess on its own terms: no Chess960 game
// takes it, not even from the standard start.
void TakePolyglotWeights(const Position& root, const Move* moves, LegalFilter& legal) {
  legal.bookByWeight = false;
  legal.bookIllegal = 0;
  uint64_t key = 0;
  if (!PolyglotBookPresent() || !PolyglotGame() || !PolyglotKey(root, key)) return;
  legal.bookByWeight = true;
  legal.bookIllegal =
      PolyglotWeights(FindPolyglotEntries(key), moves, legal.rootMoveCount, legal.bookWeight, legal.bookIllegalMove);
}

}  // namespace

bool MakeIfLegal(SearchBoard& pos, Generator& gen, StandardPassState& sets) {
  const int mover = pos.search.st.side;
  const bool royal = !game.opt.kingsNotRoyal;
  if (royal && gen.inCheck[mover] && IsCastling(*pos.currentMove)) return false;
  MakeCurrentMove(pos);
  return !royal || !KingAttacked(pos, gen, sets, mover);
}

bool AnyLegalMove(SearchBoard& pos, Generator& gen, StandardPassState& sets) {
  CopyPosition(pos.search, pos.trialStart);
  GenerateMoves(pos, gen, sets);
  const int mover = pos.search.st.side;
  const bool inCheck = gen.inCheck[mover];
  bool found = false;
  for (int32_t i = 0; i < gen.moveCount && !found; ++i) {
    pos.currentMove = pos.listStart + i;
    // A trial may generate the opponent's replies, which overwrite the flag.
    gen.inCheck[mover] = inCheck;
    found = MakeIfLegal(pos, gen, sets);
    LoadSearchPosition(pos, pos.trialStart);
  }
  return found;
}

void FilterLegalMoves(SearchBoard& pos, Generator& gen, StandardPassState& sets, LegalFilter& legal) {
  CopyPosition(pos.search, pos.trialStart);
  const int mover = pos.search.st.side;
  const bool royal = !game.opt.kingsNotRoyal;
  const bool wasInCheck = gen.inCheck[mover];
  const int32_t count = gen.moveCount;
  Move* write = pos.listStart;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    Move* move = pos.listStart + i;
    pos.currentMove = move;
    if (wasInCheck && royal && IsCastling(*move)) continue;
    bool safe = KingSafeAfter(pos, gen, sets, mover);
    if (!safe && royal) {
      LoadSearchPosition(pos, pos.trialStart);
      continue;
    }
    legal.bookWeight[kept] = BookWeightAfterMove(pos);
    LoadSearchPosition(pos, pos.trialStart);
    if (write != move) *write = *move;
    ++write;
    legal.generatedIndex[kept] = static_cast<uint16_t>(i);
    ++kept;
  }
  pos.currentMove = pos.listStart + count;
  gen.moveCount = kept;
  legal.rootMoveCount = kept;
  gen.inCheck[mover] = wasInCheck;
  TakePolyglotWeights(pos.search, pos.listStart, legal);
}

}  // namespace tolgar
