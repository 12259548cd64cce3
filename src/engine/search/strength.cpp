#include "engine/search/strength.h"

#include <algorithm>
#include <cmath>

#include "engine/options/options.h"
#include "engine/search/record_line.h"
#include "engine/search/search.h"
#include "engine/worker.h"
#include "lib/math.h"

namespace tolgar {

namespace {

struct Level {
  int32_t elo;
  double nodes;
  int32_t spread;
};

// Levels placed by games against stockfish's levels and against each other
// (tests/games/calibrate.py); between two of them the budget grows
// geometrically and the spread falls linearly. Near the top a little more
// search is worth much: the classic search's own strength is not far above
// 1450.
constexpr Level kClassicLevels[] = {
    {kMinElo, 5000, 55},
    {950, 9500, 37},
    {1150, 33000, 20},
    {1350, 90000, 10},
    {1450, 125000, 7},
    {kClassicTopElo, 300000, 0},
};

// The modern search finds more in a node: the same level takes far fewer,
// and its levels span a wider range. Placed the same way; at the low end a
// few hundred nodes more are worth as much as a wider choice, near the top
// a level needs the budget of a short full search.
constexpr Level kModernLevels[] = {
    {kMinElo, 1300, 38},
    {950, 2300, 31},
    {1150, 3400, 27},
    {1350, 5000, 23},
    {1500, 12000, 16},
    {1650, 18000, 12},
    {1800, 60000, 6},
    {1900, 150000, 3},
    {kModernTopElo, 400000, 0},
};

template <size_t N>
StrengthLimit Interpolate(const Level (&levels)[N], int32_t elo) {
  StrengthLimit limit;
  if (elo >= levels[N - 1].elo) return limit;
  elo = std::max(elo, levels[0].elo);
  const Level* upper = levels + 1;
  while (upper->elo < elo) ++upper;
  const Level& lower = upper[-1];
  const double t = static_cast<double>(elo - lower.elo) / (upper->elo - lower.elo);
  limit.nodes = static_cast<uint64_t>(std::llround(lower.nodes * std::pow(upper->nodes / lower.nodes, t)));
  limit.spread = static_cast<int32_t>(std::lround(lower.spread + t * (upper->spread - lower.spread)));
  return limit;
}

constexpr int32_t kLimitedLines = 4;
// A move this many spreads below the best is never chosen: the weaker play
// comes from the budget's oversights, not from giving material away.
constexpr int32_t kWidestChoice = 3;

}  // namespace

StrengthLimit StrengthFor(int32_t elo, SearchStyle style) {
  StrengthLimit limit = style == kStyleModern ? Interpolate(kModernLevels, elo) : Interpolate(kClassicLevels, elo);
  if (limit.nodes != 0) limit.lines = kLimitedLines;
  return limit;
}

int32_t PickRank(const int16_t* scores, int32_t count, int32_t spread, uint32_t draw) {
  if (spread <= 0 || count < 2) return 0;
  const int32_t best = scores[0];
  double weight[kRootMoveCapacity];
  double total = 0;
  int32_t considered = 0;
  for (; considered < count; ++considered) {
    const int32_t loss = best - scores[considered];
    // No level plays into a mate or lets one go.
    const bool mateAtStake = std::abs(best) >= kMateScore || std::abs(scores[considered]) >= kMateScore;
    if (considered > 0 && (loss > kWidestChoice * spread || mateAtStake)) break;
    weight[considered] = std::exp(-static_cast<double>(loss) / spread);
    total += weight[considered];
  }
  double at = total * draw / kDrawRange;
  for (int32_t rank = 0; rank < considered; ++rank) {
    at -= weight[rank];
    if (at < 0) return rank;
  }
  return considered - 1;
}

void PlayWeakerMove(Worker& w) {
  RootDriver& r = w.root;
  const StrengthLimit& limit = w.params.strength;
  if (limit.nodes == 0 || r.rankedCount == 0) return;
  if (limit.spread > 0 && r.rankedCount >= 2) {
    int16_t scores[kRootMoveCapacity];
    for (int32_t rank = 0; rank < r.rankedCount; ++rank)
      scores[rank] = r.lines[static_cast<size_t>(r.lineOf[r.ranked[rank]])].score;
    const int32_t rank = PickRank(scores, r.rankedCount, limit.spread, Random(kDrawRange));
    int32_t* chosen = std::find(r.order, r.order + r.moveCount, r.ranked[rank]);
    if (chosen != r.order + r.moveCount) std::rotate(r.order, chosen, chosen + 1);
  }
  // The block ends with the line ranked last; a client takes the last line
  // before "bestmove" as the engine's view of its move.
  ShowLineOfMovePlayed(w);
}

}  // namespace tolgar
