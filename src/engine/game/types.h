// The records every rule, search and notation module exchanges.
#pragma once

#include <cstdint>

namespace tolgar {

using PieceCode = int8_t;

constexpr PieceCode kEmpty = 0;
constexpr PieceCode kWall = 127;
constexpr PieceCode kPawn = 1;
constexpr PieceCode kKnight = 2;
constexpr PieceCode kBishop = 3;
constexpr PieceCode kRook = 4;
constexpr PieceCode kQueen = 5;
constexpr PieceCode kKing = 6;
constexpr int kMaxKind = 17;    // shogi kinds run up to 17
constexpr int kChessKinds = 6;  // the Chess entry of the game catalogue

constexpr int kBoardCells = 512;
constexpr int kHandOffset = 17;  // hand counters are indexed by code -17..17
constexpr int kHandCounters = 2 * kHandOffset + 1;

// Move types.
constexpr int8_t kOrdinary = 0;
constexpr int8_t kDrop = 27;
constexpr int8_t kCastleKingSide = 28;
constexpr int8_t kCastleQueenSide = 29;
constexpr int8_t kEnPassant = 30;
constexpr int8_t kDoubleStep = 31;

// Eight bytes in this order: moves are addressed as list start + index * 8.
struct Move {
  uint8_t key;  // ordering key
  uint8_t from;
  uint8_t to;
  PieceCode piece;  // moving piece; 0 only in the null move
  PieceCode captured;
  int8_t type;
  uint8_t padding[2];  // zero, so that records compare byte for byte
};
static_assert(sizeof(Move) == 8, "a move record is eight bytes");

constexpr uint16_t kNoMove = 65535;

// Everything after the board; copied as a whole.
struct PositionState {
  uint32_t indexKey;
  uint32_t checkKey;
  int32_t halfmoveClock;
  int32_t plyNumber;
  int32_t side;
  int32_t hand[kHandCounters];  // hand[code + kHandOffset]
  uint8_t epSquare;
  bool castling[4];  // side 0 king, side 0 queen, side 1 king, side 1 queen

  int32_t& Hand(int code) { return hand[code + kHandOffset]; }
  int32_t Hand(int code) const { return hand[code + kHandOffset]; }
};

struct Position {
  PieceCode board[kBoardCells];
  PositionState st;
};

inline int CastleIndex(int side, bool queenSide) { return side * 2 + (queenSide ? 1 : 0); }

// SearchLimits::Mode and ::Unit values.
constexpr uint8_t kModeNone = 0;
constexpr uint8_t kModeInfinite = 1;
constexpr uint8_t kModeDepth = 2;
constexpr uint8_t kModeMate = 4;
constexpr uint8_t kModeFixed = 7;
constexpr uint8_t kModeClock = 10;
constexpr uint8_t kUnitTime = 0;
constexpr uint8_t kUnitNodes = 1;

// Per-side limits of one "go".
struct SearchLimits {
  uint8_t Mode = 0;  // 0 none, 1 infinite, 2 depth, 4 mate, 7 fixed time or nodes, 10 clock
  uint8_t Unit = 0;  // Mode 7: 0 time, 1 nodes
  uint8_t Depth = 4;
  uint8_t MatePlies = 5;
  uint32_t Time = 5000;
  int64_t Nodes = 100000;
  int32_t Increment = 0;
};

struct TGameOpt {
  int32_t width = 8;
  int32_t height = 8;
  int32_t startNumber = 0;
  bool goalReversed = false;
  bool dropsAllowed = false;
  bool capturesCompulsory = false;
  bool kingsNotRoyal = false;
  bool promotionAllowed = true;
  // Castling is written and read as the king taking its own rook (the
  // option "UCI_Chess960").
  bool chess960 = false;
};

// The single game record.
struct TGame {
  TGameOpt opt;
  SearchLimits limits[2];
  Position parsed;
  Position position;  // the game position
  // The game began from the standard start position: the book, which holds
  // standard chess only, may answer in a game of Chess960.
  bool standardStart = true;
  // Plies made since the position text the game position was read from
  // (its move list): a position text written of it counts them in its
  // move number, as the game position's own number stays the text's.
  int32_t pliesPlayed = 0;
};

extern TGame game;

}  // namespace tolgar
