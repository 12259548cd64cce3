/*
 * Turns the words after "go" into search limits, one word at a time until the line is used up.
 * Words about the search itself write the limits record the caller passes in, while clock and
 * increment words write the global record of the colour they name, and clocks and movestogo go to
 * the time manager. Ponder and the searchmoves list come back in the result. A later word that
 * sets the mode replaces what an earlier one set in the same record.
 */
#include "engine/go_command.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "engine/console.h"
#include "engine/game/types.h"
#include "engine/search/time.h"

namespace tolgar {

namespace {

// Ranges of the "go" numbers: a larger value means "as much as can be held",
// never a wrapped small one.
constexpr uint64_t kMaxGoDepth = UINT8_MAX;
constexpr uint64_t kMaxGoMateMoves = UINT8_MAX / 2;  // stored as plies in one byte
constexpr uint64_t kMaxGoMilliseconds = INT32_MAX;   // about 24 days
constexpr uint64_t kMaxGoMoveTime = UINT32_MAX;
constexpr uint64_t kMaxGoNodes = INT64_MAX;
constexpr uint64_t kMaxGoMovesToGo = 10000;

// Marks where a searchmoves list ends. A word acted on below must also stand in this list, or it
// would be swallowed as a move when it follows searchmoves.
bool IsGoKeyword(std::string_view word) {
  static constexpr std::string_view kKeywords[] = {"searchmoves",
                                                   "ponder",
                                                   "wtime",
                                                   "btime",
                                                   "winc",
                                                   "binc",
                                                   "movestogo",
                                                   "depth",
                                                   "nodes",
                                                   "mate",
                                                   "movetime",
                                                   "infinite"};
  return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}

// The move words up to the next keyword of "go".
void ReadSearchMoves(Scanner& s, std::vector<std::string>& searchMoves) {
  while (s.More()) {
    const int32_t before = s.pos;
    std::string word = s.Word();
    if (IsGoKeyword(word)) {
      // Puts the keyword back for the caller's loop: in "searchmoves e2e4 d2d4 depth 6" two moves
      // are stored and "depth" is read again as a limit.
      s.pos = before;
      return;
    }
    if (!word.empty()) searchMoves.push_back(word);
  }
}

void ReadGoWord(Scanner& s, const std::string& word, SearchLimits& mine, GoWords& out) {
  if (word.empty()) return;
  if (word == "searchmoves") {
    ReadSearchMoves(s, out.searchMoves);
    return;
  }
  if (word == "depth") {
    mine.Mode = kModeDepth;
    mine.Depth = static_cast<uint8_t>(s.Number(kMaxGoDepth));
  } else if (word == "mate") {
    mine.Mode = kModeMate;
    // The command counts moves, the limit counts plies: mate 3 gives 6, and the largest, 127,
    // gives 254, which still fits the byte.
    mine.MatePlies = static_cast<uint8_t>(2 * s.Number(kMaxGoMateMoves));
  } else if (word == "movetime") {
    mine.Mode = kModeFixed;
    mine.Unit = kUnitTime;
    mine.Time = static_cast<uint32_t>(s.Number(kMaxGoMoveTime));
  } else if (word == "nodes") {
    // Shares its mode with movetime; Unit alone tells which of Time and Nodes counts.
    mine.Mode = kModeFixed;
    mine.Unit = kUnitNodes;
    mine.Nodes = static_cast<int64_t>(s.Number(kMaxGoNodes));
  } else if (word == "infinite") {
    mine.Mode = kModeInfinite;
  } else if (word == "movestogo") {
    // 0 moves to go means nothing: the estimate stands.
    const uint64_t moves = s.Number(kMaxGoMovesToGo);
    if (moves > 0) timeManager.movesToGo = static_cast<int32_t>(moves);
  } else if (word == "wtime" || word == "btime") {
    int side = word[0] == 'w' ? 0 : 1;
    // Addressed by colour, not through `mine`, since a client sends both clocks whoever is to
    // move.
    game.limits[side].Mode = kModeClock;
    timeManager.clocks[side] = static_cast<int32_t>(s.Number(kMaxGoMilliseconds));
  } else if (word == "winc" || word == "binc") {
    // An increment leaves the mode alone, so by itself it does not choose clock play.
    game.limits[word[0] == 'w' ? 0 : 1].Increment = static_cast<int32_t>(s.Number(kMaxGoMilliseconds));
  } else {
    ReportUnknown(word);
  }
}

}  // namespace

GoWords ReadGoWords(Scanner& s, SearchLimits& mine) {
  GoWords out;
  while (s.More()) {
    std::string word = s.Word();
    if (word == "ponder")
      out.ponder = true;
    else
      ReadGoWord(s, word, mine, out);
  }
  return out;
}

}  // namespace tolgar
