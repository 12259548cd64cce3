// Board geometry, key tables, the positions the engine keeps and the move
// buffers: the game model's process-wide state, rebuilt by SetUpBoard.
#pragma once

#include <cstdint>

#include "engine/game/types.h"

namespace tolgar {

struct Worker;

constexpr int kRootMoveCapacity = 512;
constexpr int kMoveStackCapacity = 6144;
constexpr int kDirections = 20;
// Entries of a side's direction table, as set-up builds it: the diagonals
// (forward ones first), one step forward, sideways and backward, the knight
// jumps, then the first and last square of the band a pawn may double-step
// from and of the zone it promotes in.
constexpr int kForwardLeft = 0;
constexpr int kForwardRight = 1;
constexpr int kForward = 4;
constexpr int kFileDown = 5;  // one file toward file 0
constexpr int kFileUp = 6;    // one file toward the last file
constexpr int kFirstKnightJump = 8;
constexpr int kLastKnightJump = 15;
constexpr int kBandLow = 16;
constexpr int kBandHigh = 17;
constexpr int kZoneLow = 18;
constexpr int kZoneHigh = 19;

// Both sides' direction tables of a board of width x height cells whose
// rows are `stride` cells apart, square (0, 0) being cell `first`; side 1's
// table is side 0's seen from the other end of the board.
struct DirectionTables {
  int16_t side[2][kDirections] = {};
};
constexpr DirectionTables BuildDirectionTables(int width, int height, int stride, int first) {
  const int s = stride;
  const int band = height / 2 - 2 < 0 ? 0 : (height / 2 - 2 > 2 ? 2 : height / 2 - 2);
  auto at = [&](int file, int rank) { return first + file + rank * stride; };
  // clang-format off
  const int side0[kDirections] = {
      s - 1,      s + 1,       // forward diagonals
      -s - 1,     -s + 1,      // backward diagonals
      s,                       // forward
      -1,         1,           // sideways
      -s,                      // backward
      2 * s - 1,  2 * s + 1,   // knight jumps
      s - 2,      s + 2,
      -s - 2,     -s + 2,
      -2 * s - 1, -2 * s + 1,
      at(0, 1),          at(width - 1, band),         // double-step band
      at(0, height - 1), at(width - 1, height - 1)};  // promotion zone
  const int side1[kDirections] = {
      -s - 1,     -s + 1,
      s - 1,      s + 1,
      -s,
      -1,         1,
      s,
      -2 * s - 1, -2 * s + 1,
      -s - 2,     -s + 2,
      s - 2,      s + 2,
      2 * s - 1,  2 * s + 1,
      at(0, height - 1 - band), at(width - 1, height - 2),
      at(0, 0),                 at(width - 1, 0)};
  // clang-format on
  DirectionTables tables;
  for (int i = 0; i < kDirections; ++i) {
    tables.side[0][i] = static_cast<int16_t>(side0[i]);
    tables.side[1][i] = static_cast<int16_t>(side1[i]);
  }
  return tables;
}

// Narrower boards have no castling: the king would land beside or on a wall.
constexpr int kMinCastlingWidth = 6;

// The most cells a castling path can list: every square of the widest rank.
constexpr int kMaxCastlingCells = 32;

// What one castling right needs, worked out once per game from the king's
// and the rook's home squares: where the two land, the squares that must be
// empty (all either piece passes over or lands on, but the two themselves)
// and the squares the king stands on, passes and reaches, which the other
// side must not attack. The sets are those of the 8 x 8 board (bit 8 * rank
// + file), left empty on other boards.
struct CastlingPath {
  uint8_t kingTo = 0;
  uint8_t rookTo = 0;
  uint8_t emptyCount = 0;
  uint8_t safeCount = 0;
  uint8_t empty[kMaxCastlingCells] = {};
  uint8_t safe[kMaxCastlingCells] = {};
  uint64_t emptySet = 0;
  uint64_t safeSet = 0;
  // The king starts on the middle file and the rook in the corner: the king
  // moves two files, as in standard chess.
  bool standard = true;
};

// The home squares castling rights are tied to; a position text may move
// them (Chess960), the start position puts them back.
struct CastlingHomes {
  uint8_t king[2] = {};
  uint8_t rook[2][2] = {};  // [side][0 king side, 1 queen side]
};

struct KeyPair {
  uint32_t index;
  uint32_t check;
};

struct SquareCoord {
  uint16_t file;
  uint16_t rank;
};

struct Board {
  // Geometry of the current game.
  int32_t width = 8;
  int32_t height = 8;
  int32_t lastFile = 7;
  int32_t lastRank = 7;
  int32_t stride = 10;
  int32_t firstSquare = 21;
  int32_t lastSquare = 98;
  int32_t moveSize = 8;
  int32_t moveShift = 3;
  int32_t halfmoveLimit = 100;
  int32_t captureMode = 1;

  // Playable squares in generation order, and their coordinates.
  uint8_t squareList[256] = {};
  int32_t squareCount = 0;
  SquareCoord coords[kBoardCells] = {};

  // Key tables: pieceKeys[code + kHandOffset][square].
  KeyPair pieceKeys[kHandCounters][kBoardCells] = {};
  KeyPair sideKey = {};
  KeyPair enPassantKey = {};
  KeyPair castlingKeys[4] = {};

  uint8_t kingHome[2] = {};
  uint8_t rookHome[2][2] = {};       // [side][0 king side, 1 queen side]
  CastlingHomes standardHomes;       // those of the start position
  CastlingPath castlingPaths[2][2];  // [side][wing], from the homes
  // Some path is not standard: castling moves go through the general
  // routines, which the standard case never pays for.
  bool anyFileCastling = false;

  int16_t directions[2][kDirections] = {};

  Position start = {};

  KeyPair& PieceKey(int code, int square) { return pieceKeys[code + kHandOffset][square]; }
};

extern Board board;

// The positions and move buffers one search thread works on. Never copied:
// listStart points into its own stack.
struct SearchBoard {
  int16_t dirs[kDirections] = {};  // the table of the search position's side to move
  Position search = {};
  Position root[2] = {};
  // Where the legality filter returns to after each trial: too large for the
  // stack of a thread that may be small, and the filter is not re-entrant.
  Position trialStart = {};

  Move rootMoves[kRootMoveCapacity] = {};
  Move stack[kMoveStackCapacity] = {};
  Move* listStart = stack;      // where the generator writes
  Move* currentMove = nullptr;  // nullptr asks for the null move

  SearchBoard() = default;
  SearchBoard(const SearchBoard&) = delete;
  SearchBoard& operator=(const SearchBoard&) = delete;

  Move& MoveAt(int index) { return listStart[index]; }
};

inline int SquareAt(int file, int rank) { return board.firstSquare + file + rank * board.stride; }

// (-1,-1) below the first square, (W,H) above the last square.
void SquareCoords(int square, int& file, int& rank);

// Flips the search position's side to move, the direction table in use and the side key.
void SwitchSide(SearchBoard& pos);

// Copies board cells of the playable span and the whole state part.
void CopyPosition(const Position& source, Position& destination);
// CopyPosition into the search position, whose direction table follows the
// side to move.
void LoadSearchPosition(SearchBoard& pos, const Position& source);

// The board of the game options' size: geometry, square list, key tables,
// start position, castling homes and direction tables. What the rest of the
// engine derives from the board is set up above the game model.
void SetUpBoard();
// The home squares castling rights are tied to now, and a change of them;
// the paths follow.
CastlingHomes CurrentCastlingHomes();
void SetCastlingHomes(const CastlingHomes& homes);
// The start position with the standard homes of castling, as `position
// startpos` and a new game take it.
void LoadStartPosition(Position& position);
void ComputeKeys(Position& position);

}  // namespace tolgar
