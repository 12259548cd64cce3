/*
 * Picks a book move in two passes over the root moves' weights: the largest weight sets a
 * threshold, then the moves that reach it become candidates and one of them is drawn at random.
 * The result is an index into the caller's weight array, not a move.
 */
#include "book/book_choice.h"

#include <algorithm>
#include <string>

#include "book/polyglot_book.h"
#include "engine/game/board.h"
#include "lib/math.h"

namespace tolgar {

namespace {

std::string IllegalEntriesNote(const BookWeights& weights) {
  if (weights.illegal == 0) return std::string();
  return "Polyglot book: " + std::to_string(weights.illegal) + " move(s) of this position not legal here, " +
         PolyglotMoveText(weights.illegalMove) + " the first; left out";
}

}  // namespace

int32_t LargestBookWeight(const uint16_t* weight, int32_t count) {
  int32_t largest = 0;
  for (int32_t j = 0; j < count; ++j) largest = std::max<int32_t>(largest, weight[j]);
  return largest;
}

// With a largest weight of 100 and an accept of 4 the threshold is 25. An accept of 0 or less
// counts as 1, which avoids a division by zero and leaves only moves of the largest weight.
int32_t BookThreshold(int32_t largest, int32_t accept) { return RoundDiv(largest, std::max(1, accept)); }

BookChoice ChooseBookMove(const BookWeights& weights, int32_t accept) {
  BookChoice choice;
  // The note needs nothing of the choice.
  choice.note = IllegalEntriesNote(weights);
  const int32_t largest = LargestBookWeight(weights.weight, weights.count);
  // With no moves or only zero weights, move stays -1, but the note still goes back.
  if (largest == 0) return choice;
  for (int32_t j = 0; j < weights.count; ++j) choice.weightSum += weights.weight[j];
  const int32_t threshold = BookThreshold(largest, accept);
  int32_t candidates[kRootMoveCapacity];
  int32_t count = 0;
  for (int32_t j = 0; j < weights.count; ++j)
    if (IsBookCandidate(weights.weight[j], threshold)) candidates[count++] = j;
  if (count == 0) return choice;
  if (weights.byWeight) {
    uint32_t candidateWeights[kRootMoveCapacity];
    for (int32_t i = 0; i < count; ++i) candidateWeights[i] = weights.weight[candidates[i]];
    // The draw gives a place among the candidates; candidates[] turns it back into a root move's
    // index.
    choice.move = candidates[RandomByWeight(candidateWeights, count)];
  } else {
    choice.move = candidates[Random(static_cast<uint32_t>(count))];
  }
  return choice;
}

}  // namespace tolgar
