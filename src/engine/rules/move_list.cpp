// Move words are matched against the legal moves of the search position and
// the legal move's own record is made: a word naming an empty square, a wall
// or an own piece on the target would otherwise corrupt the game position.
#include "engine/rules/move_list.h"

#include <cstdlib>
#include <string>

#include "engine/console.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/rules/make.h"
#include "engine/worker.h"
#include "lib/strings.h"

namespace tolgar {

namespace {

constexpr char kInvalidMoveFormat[] = "Invalid move format";
constexpr char kCannotDoMove[] = "Can not do move ";
constexpr size_t kPlainMoveLength = 4;
constexpr size_t kPromotionMoveLength = 5;
constexpr int32_t kPromotionLetterPos = 5;

// Any kind a piece may turn into, the other games' too.
bool TurnsIntoKind(const Move& move) { return move.type >= 1 && move.type <= kMaxKind; }

// Castling is read in the form it is written, and as the king taking its
// own rook also where the king's squares are written: some clients send
// that in standard chess too.
bool CastlingNamed(const Move& move, int to) {
  const int side = move.piece < 0 ? 1 : 0;
  const int wing = move.type == kCastleKingSide ? 0 : 1;
  return to == CastlingTextTarget(move) || to == board.rookHome[side][wing];
}

bool Names(const Move& move, int from, int to, int kind) {
  if (move.from != from) return false;
  if (IsCastlingMove(move) ? !CastlingNamed(move, to) : move.to != to) return false;
  return !TurnsIntoKind(move) || move.type == kind;
}

// The squares and the promotion kind a word names; false when it is no move word.
bool ReadWord(std::string_view word, int& from, int& to, int& kind) {
  if (word.size() < kPlainMoveLength) return false;
  kind = 0;
  if (word.size() == kPromotionMoveLength) {
    int32_t pos = kPromotionLetterPos;
    kind = std::abs(ParsePiece(word, pos));
  }
  from = ParseSquare(word.substr(0, 2));
  to = ParseSquare(word.substr(2, 2));
  return true;
}

// The legal move of the search position from `from` to `to` (and, for a
// promotion, to the kind), generated into the root move list; nullptr if none.
Move* FindLegalMove(Worker& w, int from, int to, int kind) {
  w.pos.listStart = w.pos.rootMoves;
  GenerateMoves(w.pos, w.gen, w.passes);
  FilterLegalMoves(w.pos, w.gen, w.passes, w.legal);
  for (int32_t i = 0; i < w.gen.moveCount; ++i) {
    if (Names(w.pos.rootMoves[i], from, to, kind)) return &w.pos.rootMoves[i];
  }
  return nullptr;
}

// Why a word that names no legal move may still have meant castling: the
// king's squares of a castling move that is written as the king taking its
// rook (UCI_Chess960 on, or a Chess960 array).
std::string CastlingHint(Worker& w, int from, int to) {
  for (int32_t i = 0; i < w.gen.moveCount; ++i) {
    const Move& move = w.pos.rootMoves[i];
    if (!IsCastlingMove(move) || move.from != from || move.to != to) continue;
    return std::string(" (castling is written as the king taking its own rook") +
           (game.opt.chess960 ? " while UCI_Chess960 is on" : " in this array") + ": " + MoveText(move) + ")";
  }
  return std::string();
}

}  // namespace

bool WordNamesMove(const Move& move, std::string_view word) {
  int from, to, kind;
  return ReadWord(word, from, to, kind) && from != 0 && to != 0 && Names(move, from, to, kind);
}

bool PlayMoveList(Worker& w, std::string_view text) {
  int32_t pos = 1;
  while (pos <= static_cast<int32_t>(text.size())) {
    const std::string word = ScanToChar(text, pos, ' ');
    if (!word.empty() && !PlayMoveText(w, word)) return false;
  }
  return true;
}

bool PlayMoveText(Worker& w, std::string_view word) {
  int from, to, kind;
  if (!ReadWord(word, from, to, kind)) {
    InfoNote(kInvalidMoveFormat);
    return false;
  }
  Move* const savedStart = w.pos.listStart;
  Move* const savedCurrent = w.pos.currentMove;
  Move* legalMove = (from != 0 && to != 0) ? FindLegalMove(w, from, to, kind) : nullptr;
  if (legalMove == nullptr) {
    const std::string hint = (from != 0 && to != 0) ? CastlingHint(w, from, to) : std::string();
    w.pos.listStart = savedStart;
    InfoNote(std::string(kCannotDoMove) + std::string(word) + hint);
    return false;
  }
  w.pos.currentMove = legalMove;
  MakeCurrentMove(w.pos);
  SwitchSide(w.pos);
  RecordPosition(w.pos.search);
  ++game.pliesPlayed;
  w.pos.listStart = savedStart;
  w.pos.currentMove = savedCurrent;
  return true;
}

}  // namespace tolgar
