// The words of a "go" command: the limits they set and the moves they name.
#pragma once

#include <string>
#include <vector>

#include "engine/game/types.h"
#include "lib/scanner.h"

namespace tolgar {

struct GoWords {
  bool ponder = false;
  // The move words of "searchmoves", as sent: which of them name legal
  // moves is for the position to say.
  std::vector<std::string> searchMoves;
};

// Reads the rest of the line into `mine` (the limits of the side to move,
// as BeginGoLimits left them), the clocks of both sides and movestogo. A
// number past its range is read as the largest it may be; an unknown word
// is reported and skipped.
GoWords ReadGoWords(Scanner& s, SearchLimits& mine);

}  // namespace tolgar
