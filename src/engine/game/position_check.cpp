// A position text may name any placement; the move generator and the make
// routines trust that castling rights, the en-passant square and the kings
// describe a game that could have been played. These checks run once when a
// position is set up, never during a search; the one that needs the move
// generator (the side not to move in check) stands with the set-up above.
#include "engine/game/position_check.h"

#include "engine/game/board.h"
#include "engine/game/notation.h"

namespace tolgar {

namespace {

constexpr char kRightLetters[] = "KQkq";
constexpr char kSideNames[2][6] = {"white", "black"};

PieceCode Own(int side, PieceCode kind) { return static_cast<PieceCode>(side == 0 ? kind : -kind); }

bool RightFits(const Position& position, int side, bool queenSide) {
  if (board.width < kMinCastlingWidth) return false;
  return position.board[board.kingHome[side]] == Own(side, kKing) &&
         position.board[board.rookHome[side][queenSide ? 1 : 0]] == Own(side, kRook);
}

// The square a double step of `mover` passed over lies in its band, is empty,
// has the pawn in front of it and its starting square behind it empty.
bool EnPassantFits(const Position& position, int square) {
  const int mover = 1 - position.st.side;
  const int16_t* dirs = board.directions[mover];
  const int forward = dirs[kForward];
  if (square < dirs[kBandLow] || square > dirs[kBandHigh]) return false;
  int file, rank;
  SquareCoords(square, file, rank);
  if (file < 0 || file >= board.width || rank < 0 || rank >= board.height) return false;
  return position.board[square] == kEmpty && position.board[square + forward] == Own(mover, kPawn) &&
         position.board[square - forward] == kEmpty;
}


}  // namespace

std::string FitCastlingAndEnPassant(Position& position, bool rightsGiven) {
  std::string notes;
  PositionState& st = position.st;
  for (int side = 0; side < 2; ++side) {
    for (bool queenSide : {false, true}) {
      bool& right = st.castling[CastleIndex(side, queenSide)];
      if (!right || RightFits(position, side, queenSide)) continue;
      right = false;
      if (rightsGiven)
        notes += std::string("Castling right ") + kRightLetters[CastleIndex(side, queenSide)] +
                 " dropped: king or rook not on its home square\n";
    }
  }
  if (st.epSquare != 0 && !EnPassantFits(position, st.epSquare)) {
    notes += "En-passant square " + SquareText(st.epSquare) + " ignored: no pawn can have just passed it\n";
    st.epSquare = 0;
  }
  return notes;
}

const char* SideName(int side) { return kSideNames[side]; }

std::string KingsRefusal(const Position& position) {
  int kings[2] = {0, 0};
  for (int k = 0; k < board.squareCount; ++k) {
    const PieceCode code = position.board[board.squareList[k]];
    if (code == kKing) ++kings[0];
    if (code == -kKing) ++kings[1];
  }
  for (int side = 0; side < 2; ++side) {
    if (kings[side] != 1) return std::string(kSideNames[side]) + " has " + std::to_string(kings[side]) + " kings";
  }
  return std::string();
}

}  // namespace tolgar
