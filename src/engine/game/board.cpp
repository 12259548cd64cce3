#include "engine/game/board.h"

#include <cstring>

namespace tolgar {

Board board;

void SquareCoords(int square, int& file, int& rank) {
  if (square < board.firstSquare) {
    file = -1;
    rank = -1;
  } else if (square > board.lastSquare) {
    file = board.width;
    rank = board.height;
  } else {
    file = board.coords[square].file;
    rank = board.coords[square].rank;
  }
}

void SwitchSide() {
  PositionState& st = board.search.st;
  st.side ^= 1;
  std::memcpy(board.dirs, board.directions[st.side], sizeof board.dirs);
  st.indexKey ^= board.sideKey.index;
  st.checkKey ^= board.sideKey.check;
}

void CopyPosition(const Position& source, Position& destination) {
  // The side switch only matters for the direction table in use; the state
  // copy below overwrites its key and side changes.
  if (&destination == &board.search && source.st.side != board.search.st.side) SwitchSide();
  const size_t span = static_cast<size_t>(board.lastSquare - board.firstSquare + 1);
  std::memmove(destination.board + board.firstSquare, source.board + board.firstSquare, span);
  destination.st = source.st;
}

}  // namespace tolgar
