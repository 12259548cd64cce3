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

void SwitchSide(SearchBoard& pos) {
  PositionState& st = pos.search.st;
  st.side ^= 1;
  std::memcpy(pos.dirs, board.directions[st.side], sizeof pos.dirs);
  st.indexKey ^= board.sideKey.index;
  st.checkKey ^= board.sideKey.check;
}

void LoadSearchPosition(SearchBoard& pos, const Position& source) {
  // The side switch only matters for the direction table in use; the state
  // copy overwrites its key and side changes.
  if (source.st.side != pos.search.st.side) SwitchSide(pos);
  CopyPosition(source, pos.search);
}

void CopyPosition(const Position& source, Position& destination) {
  const size_t span = static_cast<size_t>(board.lastSquare - board.firstSquare + 1);
  std::memmove(destination.board + board.firstSquare, source.board + board.firstSquare, span);
  destination.st = source.st;
}

}  // namespace tolgar
