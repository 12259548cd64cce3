/*
 * Converts squares, pieces and moves to text, and squares and piece letters back. kLetters is the
 * shared table: PieceLetter indexes it by kind, ParsePiece searches it through PieceLetter, and
 * MoveText builds on SquareText and PieceLetter. Squares are converted through the current global
 * board, whose size also bounds what ParseSquare returns.
 */
#include "engine/game/notation.h"

#include <algorithm>

#include "engine/game/board.h"
#include "lib/strings.h"

namespace tolgar {

namespace {

constexpr char kNullMoveText[] = "--";
constexpr char kDropMark[] = "@";
constexpr char kEmptyLetter[] = "0";
constexpr char kWallLetter[] = "_";
constexpr char kUnknownLetter[] = "?";

// By kind 0..17; kind 7 (the shogi pawn) has no letter of its own.
constexpr const char* kLetters[kMaxKind + 1] = {
    kEmptyLetter, "P", "N", "B", "R", "Q", "K", kUnknownLetter, "N", "L", "S", "G", "+P", "+N", "+L", "+S", "+B", "+R"};

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), UpperLetter);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), LowerLetter);
  return result;
}

bool IsPromotion(int type) { return type != 0 && type >= -kMaxKind && type <= kMaxKind; }

}  // namespace

std::string SquareText(int square) {
  int file, rank;
  SquareCoords(square, file, rank);
  return std::string(1, static_cast<char>('a' + file)) + std::to_string(rank + 1);
}

std::string PieceLetter(int code) {
  if (code == kWall) return kWallLetter;
  const int kind = code < 0 ? -code : code;
  if (kind > kMaxKind) return kUnknownLetter;
  return kLetters[kind];
}

std::string MoveText(const Move& move) {
  if (move.piece == kEmpty) return kNullMoveText;
  // A promotion carries the new piece's code in `type`, so this test takes every non-zero type
  // from -kMaxKind to kMaxKind; drop and castling types must lie outside that range to reach the
  // tests below.
  if (IsPromotion(move.type)) {
    // Lower case: strict protocol clients reject an upper-case promotion letter.
    return SquareText(move.from) + SquareText(move.to) + LowerCase(PieceLetter(move.type));
  }
  if (move.type == kDrop) return PieceLetter(move.piece) + kDropMark + SquareText(move.to);
  if (IsCastlingMove(move)) return SquareText(move.from) + SquareText(CastlingTextTarget(move));
  return SquareText(move.from) + SquareText(move.to);
}

bool IsCastlingMove(const Move& move) { return move.type == kCastleKingSide || move.type == kCastleQueenSide; }

int CastlingTextTarget(const Move& move) {
  const int side = move.piece < 0 ? 1 : 0;
  const int wing = move.type == kCastleKingSide ? 0 : 1;
  if (!game.opt.chess960 && board.castlingPaths[side][wing].standard) return move.to;
  return board.rookHome[side][wing];
}

int ParseSquare(std::string_view text) {
  if (text.size() < 2) return 0;
  if (text[0] < 'a' || text[0] > 'z' || text[1] < '0' || text[1] > '9') return 0;
  // Clamping raises the -1 that '0' gives to the first rank, and on an 8 by 8 board turns "z9"
  // into h8.
  const int file = std::clamp(text[0] - 'a', 0, board.lastFile);
  const int rank = std::clamp(text[1] - '1', 0, board.lastRank);
  return SquareAt(file, rank);
}

PieceCode ParsePiece(std::string_view text, int32_t& pos) {
  if (pos < 1 || pos > static_cast<int32_t>(text.size())) return kEmpty;
  const std::string_view rest = text.substr(static_cast<size_t>(pos - 1));
  // The lowest matching kind wins, so N reads as 2, never 8. Letters are compared in upper case
  // and the original case then gives the sign: "n" returns -2 and moves `pos` on by one. Near the
  // end of the text the candidate can be shorter than the letter, and then it does not match.
  for (int code = 1; code <= kMaxKind; ++code) {
    const std::string letter = PieceLetter(code);
    const std::string_view candidate = rest.substr(0, letter.size());
    const std::string upper = UpperCase(candidate);
    if (upper != letter) continue;
    pos += static_cast<int32_t>(letter.size());
    return static_cast<PieceCode>(upper == candidate ? code : -code);
  }
  return kEmpty;
}

}  // namespace tolgar
