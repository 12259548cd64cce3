// Move words are matched against the legal moves of the search position and
// the legal move's own record is made: a word naming an empty square, a wall
// or an own piece on the target would otherwise corrupt the game position.
#include "engine/rules/move_list.h"

#include <cstdlib>
#include <string>

#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/report/console.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "lib/strings.h"

namespace tolgar {

namespace {

constexpr char kInvalidMoveFormat[] = "Invalid move format";
constexpr char kCannotDoMove[] = "Can not do move ";
constexpr size_t kPlainMoveLength = 4;
constexpr size_t kPromotionMoveLength = 5;
constexpr int32_t kPromotionLetterPos = 5;

bool IsPromotion(const Move& move) { return move.type >= 1 && move.type <= kMaxKind; }

// The legal move of the search position from `from` to `to` (and, for a
// promotion, to the kind), generated into the root move list; nullptr if none.
Move* FindLegalMove(int from, int to, int kind) {
  board.listStart = board.rootMoves;
  GenerateMoves();
  FilterLegalMoves();
  for (int32_t i = 0; i < generator.moveCount; ++i) {
    Move& move = board.rootMoves[i];
    if (move.from != from || move.to != to) continue;
    if (IsPromotion(move) && move.type != kind) continue;
    return &move;
  }
  return nullptr;
}

}  // namespace

bool PlayMoveList(std::string_view text) {
  int32_t pos = 1;
  while (pos <= static_cast<int32_t>(text.size())) {
    const std::string word = ScanToChar(text, pos, ' ');
    if (!word.empty() && !PlayMoveText(word)) return false;
  }
  return true;
}

bool PlayMoveText(std::string_view word) {
  if (word.size() < kPlainMoveLength) {
    InfoNote(kInvalidMoveFormat);
    return false;
  }
  int kind = 0;
  if (word.size() == kPromotionMoveLength) {
    int32_t pos = kPromotionLetterPos;
    kind = std::abs(ParsePiece(word, pos));
  }
  const int from = ParseSquare(word.substr(0, 2));
  const int to = ParseSquare(word.substr(2, 2));
  Move* const savedStart = board.listStart;
  Move* const savedCurrent = board.currentMove;
  Move* legalMove = (from != 0 && to != 0) ? FindLegalMove(from, to, kind) : nullptr;
  if (legalMove == nullptr) {
    board.listStart = savedStart;
    InfoNote(std::string(kCannotDoMove) + std::string(word));
    return false;
  }
  board.currentMove = legalMove;
  MakeCurrentMove();
  SwitchSide();
  RecordPosition(board.search);
  board.listStart = savedStart;
  board.currentMove = savedCurrent;
  return true;
}

}  // namespace tolgar
