// Which root move an opening book plays, from the weights the root moves'
// positions have in it. The weights come as plain data, one a root move in
// the root list's order, so that the engine's root and the book probe of
// tolgar-tool choose alike without either handing over its worker.
#pragma once

#include <cstdint>
#include <string>

namespace tolgar {

// One position's weights as the legal filter found them.
struct BookWeights {
  const uint16_t* weight = nullptr;
  int32_t count = 0;
  // A Polyglot book draws its candidates in proportion to their weights;
  // the engine's own book draws any of them alike.
  bool byWeight = false;
  // Entries of a Polyglot book that name no legal move, and the first one's
  // move code.
  int32_t illegal = 0;
  uint16_t illegalMove = 0;
};

// A legal root move whose position has a weight of at least 1 and at least
// the largest weight divided by "Book Accept" is a candidate.
int32_t LargestBookWeight(const uint16_t* weight, int32_t count);
int32_t BookThreshold(int32_t largest, int32_t accept);
inline bool IsBookCandidate(int32_t weight, int32_t threshold) { return weight >= 1 && weight >= threshold; }

struct BookChoice {
  // The chosen root move's place in the list, or -1: the book has no move.
  int32_t move = -1;
  // The weights' sum, which stands in for the nodes of a search.
  uint64_t weightSum = 0;
  // What the user is to hear of the book's faults (entries that name no
  // legal move, a sign of a damaged book or one made for another game);
  // empty when there is none. It is told whether or not a move was chosen.
  std::string note;
};

// Draws the move (one call of the program's random generator, when there
// are candidates) and writes nothing: the caller tells the note.
BookChoice ChooseBookMove(const BookWeights& weights, int32_t accept);

}  // namespace tolgar
