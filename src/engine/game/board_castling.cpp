// The castling half of board.h: the squares of each castling right, worked
// out once per game from the home squares of the king and its rooks.
// Standard chess and Chess960 follow one rule: the king ends two files from
// the board's edge on the wing (g or c on 8 files), the rook on the square
// next to it toward the centre, every square either passes over or lands on
// is empty but for the two, and the king stands on, passes and reaches no
// attacked square.
#include <algorithm>

#include "engine/game/board.h"

namespace tolgar {

namespace {

constexpr int kKingSide = 0;
constexpr int kQueenSide = 1;
constexpr int kSetFiles = 8;
// Where the king and the rook land, counted from the wing's edge.
constexpr int kKingEdgeDistance = 2;
constexpr int kRookEdgeDistance = 3;

int FileOf(int square) {
  int file, rank;
  SquareCoords(square, file, rank);
  return file;
}

int RankOf(int square) {
  int file, rank;
  SquareCoords(square, file, rank);
  return rank;
}

void AddCell(uint8_t* cells, uint8_t& count, uint64_t& set, int file, int rank) {
  if (count >= kMaxCastlingCells) return;
  cells[count++] = static_cast<uint8_t>(SquareAt(file, rank));
  if (board.width == kSetFiles && board.height == kSetFiles) set |= uint64_t{1} << (kSetFiles * rank + file);
}

CastlingPath BuildPath(int side, int wing) {
  CastlingPath path;
  const int kingFrom = board.kingHome[side];
  const int rookFrom = board.rookHome[side][wing];
  if (board.width < kMinCastlingWidth || kingFrom == 0 || rookFrom == 0) return path;
  const int rank = RankOf(kingFrom);
  const int kingFile = FileOf(kingFrom);
  const int rookFile = FileOf(rookFrom);
  const int toward = wing == kKingSide ? 1 : -1;
  path.standard = kingFile == board.width / 2 && rookFile == (wing == kKingSide ? board.lastFile : 0) &&
                  RankOf(rookFrom) == rank;
  // On 8 files the two rules agree; wider boards keep the king's two-file step.
  const int kingTo = path.standard ? kingFile + 2 * toward
                                   : (wing == kKingSide ? board.lastFile - kKingEdgeDistance + 1 : kKingEdgeDistance);
  const int rookTo = path.standard ? kingTo - toward
                                   : (wing == kKingSide ? board.lastFile - kRookEdgeDistance + 1 : kRookEdgeDistance);
  path.kingTo = static_cast<uint8_t>(SquareAt(kingTo, rank));
  path.rookTo = static_cast<uint8_t>(SquareAt(rookTo, rank));
  const int low = std::min({kingFile, rookFile, kingTo, rookTo});
  const int high = std::max({kingFile, rookFile, kingTo, rookTo});
  for (int file = low; file <= high; ++file) {
    if (file != kingFile && file != rookFile) AddCell(path.empty, path.emptyCount, path.emptySet, file, rank);
  }
  for (int file = std::min(kingFile, kingTo); file <= std::max(kingFile, kingTo); ++file)
    AddCell(path.safe, path.safeCount, path.safeSet, file, rank);
  return path;
}

void BuildPaths() {
  board.anyFileCastling = false;
  for (int side = 0; side < 2; ++side) {
    for (int wing : {kKingSide, kQueenSide}) {
      board.castlingPaths[side][wing] = BuildPath(side, wing);
      if (!board.castlingPaths[side][wing].standard) board.anyFileCastling = true;
    }
  }
}

}  // namespace

CastlingHomes CurrentCastlingHomes() {
  CastlingHomes homes;
  for (int side = 0; side < 2; ++side) {
    homes.king[side] = board.kingHome[side];
    homes.rook[side][kKingSide] = board.rookHome[side][kKingSide];
    homes.rook[side][kQueenSide] = board.rookHome[side][kQueenSide];
  }
  return homes;
}

void SetCastlingHomes(const CastlingHomes& homes) {
  for (int side = 0; side < 2; ++side) {
    board.kingHome[side] = homes.king[side];
    board.rookHome[side][kKingSide] = homes.rook[side][kKingSide];
    board.rookHome[side][kQueenSide] = homes.rook[side][kQueenSide];
  }
  BuildPaths();
}

void LoadStartPosition(Position& position) {
  SetCastlingHomes(board.standardHomes);
  CopyPosition(board.start, position);
  game.standardStart = true;
}

}  // namespace tolgar
