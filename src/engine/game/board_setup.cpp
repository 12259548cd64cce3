// The set-up half of board.h: the board of the game options' size, its key
// tables, start position and direction tables.
// The key values are part of the book file format: the generator, its seed
// and the drawing order below must never change.
#include <algorithm>
#include <cstring>

#include "engine/game/board.h"
#include "lib/math.h"

namespace tolgar {

namespace {

constexpr int kMinBoardSide = 2;

void SetGeometry() {
  TGameOpt& opt = game.opt;
  board.captureMode = opt.capturesCompulsory ? 2 : 1;
  opt.width = std::max(opt.width, kMinBoardSide);
  opt.height = std::max(opt.height, kMinBoardSide);
  const int w = opt.width;
  const int h = opt.height;
  board.width = w;
  board.height = h;
  board.lastFile = w - 1;
  board.lastRank = h - 1;
  board.stride = w + 2;
  board.moveSize = static_cast<int32_t>(sizeof(Move));
  board.moveShift = 3;
  board.halfmoveLimit = 2 * ((w - 1) * (h - 1) + 1);
  board.firstSquare = 1 + 2 * board.stride;
  board.lastSquare = SquareAt(w - 1, h - 1);
}

// The file visited c-th within a rank: centre out, so move generation meets
// the central squares first.
int CentreOutFile(int c) {
  const int m = (board.width - 1) / 2;
  return (c % 2 == 0) ? m - c / 2 : m + (c + 1) / 2;
}

// Ranks from the last down to 0; the upper half walks its files outside in,
// which makes entry k and entry (count - 1 - k) mirror images.
void BuildSquareList() {
  std::memset(board.start.board, kWall, sizeof board.start.board);
  std::memset(board.coords, 0, sizeof board.coords);
  board.squareCount = 0;
  for (int rank = board.height - 1; rank >= 0; --rank) {
    const bool upperHalf = rank >= board.height / 2;
    for (int c = 0; c < board.width; ++c) {
      const int file = CentreOutFile(upperHalf ? board.width - 1 - c : c);
      const int square = SquareAt(file, rank);
      board.squareList[board.squareCount++] = static_cast<uint8_t>(square);
      board.coords[square] = {static_cast<uint16_t>(file), static_cast<uint16_t>(rank)};
      board.start.board[square] = kEmpty;
    }
  }
}

KeyPair DrawKeyPair() {
  KeyPair pair;
  pair.index = Random32();
  pair.check = Random32();
  return pair;
}

void DrawKeys() {
  const uint32_t savedSeed = randomGenerator.seed;
  randomGenerator.seed = 0;
  Random(0);
  std::memset(board.pieceKeys, 0, sizeof board.pieceKeys);
  for (int k = 0; k < board.squareCount; ++k) {
    const int square = board.squareList[k];
    for (int code = -kChessKinds; code <= kChessKinds; ++code) {
      KeyPair pair = DrawKeyPair();
      board.PieceKey(code, square) = (code == kEmpty) ? KeyPair{} : pair;
    }
  }
  board.sideKey = DrawKeyPair();
  board.enPassantKey = DrawKeyPair();
  for (KeyPair& castling : board.castlingKeys) castling = DrawKeyPair();
  randomGenerator.seed = savedSeed;
}

void PlaceOnRankZero(int file, PieceCode code) { board.start.board[SquareAt(file, 0)] = code; }

// The rules are applied in this order file by file, so a later rule wins on
// the same file; that settles narrow boards, where the files coincide.
void PlaceStandardBackRank() {
  const int w = board.width;
  const int h = board.height;
  for (int file = 0; file < w; ++file) {
    if (file == 1 || file == w - 2) PlaceOnRankZero(file, kKnight);
    if (file == 2 || file == w - 3) PlaceOnRankZero(file, kBishop);
    if (file == 0) {
      PlaceOnRankZero(file, kRook);
      board.rookHome[0][1] = static_cast<uint8_t>(SquareAt(0, 0));
      board.rookHome[1][1] = static_cast<uint8_t>(SquareAt(0, h - 1));
    }
    if (file == w - 1) {
      PlaceOnRankZero(file, kRook);
      board.rookHome[0][0] = static_cast<uint8_t>(SquareAt(w - 1, 0));
      board.rookHome[1][0] = static_cast<uint8_t>(SquareAt(w - 1, h - 1));
    }
    if (file == (w - 1) / 2) PlaceOnRankZero(file, kQueen);
    if (file == w / 2) {
      PlaceOnRankZero(file, kKing);
      board.kingHome[0] = static_cast<uint8_t>(SquareAt(w / 2, 0));
      board.kingHome[1] = static_cast<uint8_t>(SquareAt(w / 2, h - 1));
    }
  }
}

// The r-th (from 0) still empty square of rank 0, or -1.
int EmptyFileOnRankZero(int r) {
  for (int file = 0; file < board.width; ++file) {
    if (board.start.board[SquareAt(file, 0)] != kEmpty) continue;
    if (r-- == 0) return file;
  }
  return -1;
}

constexpr PieceCode N = kKnight, R = kRook, K = kKing;
constexpr int kShuffleRows = 10;
constexpr int kShuffleKinds = 5;
constexpr PieceCode kShuffleTable[kShuffleRows][kShuffleKinds] = {
    {N, N, R, K, R},
    {N, R, N, K, R},
    {N, R, K, N, R},
    {N, R, K, R, N},
    {R, N, N, K, R},
    {R, N, K, N, R},
    {R, N, K, R, N},
    {R, K, N, N, R},
    {R, K, N, R, N},
    {R, K, R, N, N},
};

// Chess960 numbering, generalised to the board width. Taken unsigned so that
// no remainder can name a file left of the board.
void PlaceShuffledBackRank(uint32_t n) {
  const int w = board.width;
  auto next = [&n](int divisor) {
    const int r = static_cast<int>(n % static_cast<uint32_t>(divisor));
    n /= static_cast<uint32_t>(divisor);
    return r;
  };
  int r = next(std::max(4, w / 2));
  if (w / 2 > r) PlaceOnRankZero(2 * r + 1, kBishop);
  r = next(std::max(4, (w + 1) / 2));
  if ((w + 1) / 2 > r) PlaceOnRankZero(2 * r, kBishop);
  const int queenFile = EmptyFileOnRankZero(next(std::max(6, w - 2)));
  if (queenFile >= 0) PlaceOnRankZero(queenFile, kQueen);
  const PieceCode* kinds = kShuffleTable[next(kShuffleRows)];
  for (int i = 0; i < kShuffleKinds; ++i) {
    const int file = EmptyFileOnRankZero(0);
    if (file < 0) break;
    PlaceOnRankZero(file, kinds[i]);
  }
}

void PlacePieces() {
  Position& start = board.start;
  for (int k = 0; k < board.squareCount; ++k) {
    int file, rank;
    SquareCoords(board.squareList[k], file, rank);
    if (rank == 1) start.board[board.squareList[k]] = kPawn;
  }
  const int32_t n = game.opt.startNumber;
  if (n == 0) {
    PlaceStandardBackRank();
  } else {
    PlaceShuffledBackRank(static_cast<uint32_t>(n));
  }
  const int last = board.squareCount - 1;
  for (int k = 0; k <= last; ++k) {
    const PieceCode code = start.board[board.squareList[k]];
    if (code != kEmpty && code != kWall) start.board[board.squareList[last - k]] = static_cast<PieceCode>(-code);
  }
  start.st = PositionState{};
  const bool castling = board.width >= kMinCastlingWidth && n == 0;
  for (bool& right : start.st.castling) right = castling;
}

void BuildDirections() {
  const DirectionTables tables = BuildDirectionTables(board.width, board.height, board.stride, board.firstSquare);
  for (int i = 0; i < kDirections; ++i) {
    board.directions[0][i] = tables.side[0][i];
    board.directions[1][i] = tables.side[1][i];
  }
}

}  // namespace

void SetUpBoard() {
  SetGeometry();
  BuildSquareList();
  DrawKeys();
  PlacePieces();
  board.standardHomes = CurrentCastlingHomes();
  SetCastlingHomes(board.standardHomes);
  ComputeKeys(board.start);
  BuildDirections();
}

void ComputeKeys(Position& position) {
  PositionState& st = position.st;
  KeyPair keys{};
  auto add = [&keys](const KeyPair& pair) {
    keys.index ^= pair.index;
    keys.check ^= pair.check;
  };
  if (st.side == 1) add(board.sideKey);
  if (st.epSquare != 0) add(board.enPassantKey);
  for (int i = 0; i < 4; ++i) {
    if (st.castling[i]) add(board.castlingKeys[i]);
  }
  for (int k = 0; k < board.squareCount; ++k) {
    const int square = board.squareList[k];
    const PieceCode code = position.board[square];
    // Codes outside the key table (walls, and anything a caller forged) add nothing.
    if (code != kEmpty && code >= -kMaxKind && code <= kMaxKind) add(board.PieceKey(code, square));
  }
  st.indexKey = keys.index;
  st.checkKey = keys.check;
}

}  // namespace tolgar
