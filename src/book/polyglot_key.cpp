/*
 * Turns the engine's positions and moves into the numbers a Polyglot book uses. The key is the XOR
 * of table numbers for the pieces, the castling rights still held, a usable en-passant file and
 * the side to move; the move code packs two squares and a promotion into 16 bits. Squares are
 * converted by file and rank, so the engine's own square numbering stays out of both.
 */
#include "book/polyglot_key.h"

#include <cstdlib>

#include "engine/game/board.h"
#include "engine/game/notation.h"

namespace tolgar {

namespace {

constexpr int kFiles = 8;
constexpr int kRanks = 8;
constexpr int kSquares = kFiles * kRanks;
// The rank a pawn that just double-stepped stands on, by the side to move.
constexpr int kPassedPawnRank[2] = {4, 3};
constexpr int kFromShift = 6;
constexpr int kPromotionShift = 12;

// Counts from 0 at a1 to 63 at h8, rank by rank: e2 is 1 * 8 + 4 = 12.
int SquareNumber(int square) {
  int file, rank;
  SquareCoords(square, file, rank);
  return rank * kFiles + file;
}

// Only a capture the side to move could make puts the file into the key.
bool EnPassantCounts(const Position& position) {
  const PositionState& st = position.st;
  if (st.epSquare == 0) return false;
  int file, rank;
  SquareCoords(st.epSquare, file, rank);
  const int pawnRank = kPassedPawnRank[st.side];
  const PieceCode ownPawn = st.side == 0 ? kPawn : -kPawn;
  if (position.board[SquareAt(file, pawnRank)] != -ownPawn) return false;
  // The edge test comes first, so no square beside the board is looked up.
  const bool left = file > 0 && position.board[SquareAt(file - 1, pawnRank)] == ownPawn;
  const bool right = file < kFiles - 1 && position.board[SquareAt(file + 1, pawnRank)] == ownPawn;
  return left || right;
}

}  // namespace

bool PolyglotGame() {
  const TGameOpt& opt = game.opt;
  const bool standardRules = !opt.dropsAllowed && !opt.capturesCompulsory && !opt.kingsNotRoyal &&
                             opt.promotionAllowed && !opt.goalReversed;
  return board.width == kFiles && board.height == kRanks && standardRules && !opt.chess960 && !board.anyFileCastling;
}

bool PolyglotKey(const Position& position, uint64_t& key) {
  uint64_t k = 0;
  for (int rank = 0; rank < kRanks; ++rank) {
    for (int file = 0; file < kFiles; ++file) {
      const PieceCode code = position.board[SquareAt(file, rank)];
      if (code == kEmpty) continue;
      const int kind = std::abs(code);
      if (kind < kPawn || kind > kKing) return false;
      // A white knight has kind - kPawn = 1 and so block 3; on g1 its number is 3 * 64 + 6 = 198.
      const int block = 2 * (kind - kPawn) + (code > 0 ? 1 : 0);
      k ^= kPolyglotRandoms[block * kSquares + rank * kFiles + file];
    }
  }
  const PositionState& st = position.st;
  for (int i = 0; i < 4; ++i)
    if (st.castling[i]) k ^= kPolyglotRandoms[kPolyglotCastlingBase + i];
  if (EnPassantCounts(position)) k ^= kPolyglotRandoms[kPolyglotEnPassantBase + SquareNumber(st.epSquare) % kFiles];
  if (st.side == 0) k ^= kPolyglotRandoms[kPolyglotTurn];
  // The caller's key is written only here, so a false return leaves it untouched.
  key = k;
  return true;
}

uint16_t PolyglotMoveCode(const Move& move) {
  int to = move.to;
  if (IsCastlingMove(move)) to = board.rookHome[move.piece < 0 ? 1 : 0][move.type == kCastleKingSide ? 0 : 1];
  int promotion = 0;
  const int kind = std::abs(move.type);
  if (kind >= kKnight && kind <= kQueen) promotion = kind - kPawn;
  const int toNumber = SquareNumber(to);
  const int fromNumber = SquareNumber(move.from);
  // For e7e8q this is 60 + 52 * 64 + 4 * 4096 = 19772.
  return static_cast<uint16_t>(toNumber | (fromNumber << kFromShift) | (promotion << kPromotionShift));
}

}  // namespace tolgar
