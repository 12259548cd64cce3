#include "engine/search/modern/draw.h"

#include <algorithm>

#include "engine/game/board.h"
#include "engine/rules/draw.h"
#include "engine/rules/make.h"
#include "engine/worker.h"

namespace tolgar::modern {

bool IsDraw(Worker& w, int32_t ply) {
  const PositionState& ps = w.pos.search.st;
  if (ps.halfmoveClock >= board.halfmoveLimit) return true;
  const State& st = *w.modern;
  const int32_t reach = std::min(ps.halfmoveClock, ply);
  for (int32_t back = 4; back <= reach; back += 2) {
    const Ply& earlier = st.ply[ply - back];
    if (earlier.indexKey == ps.indexKey && earlier.checkKey == ps.checkKey) return true;
  }
  // The game's positions lie beyond the root: only a line with no capture
  // or pawn move since the root can reach one.
  return ps.halfmoveClock >= ply && CountRepetitions(w.pos.search) >= 1;
}

bool DrawnMaterial(Worker& w, const Generator& g) {
  const uint16_t mover = static_cast<uint16_t>(g.moverScore);
  const uint16_t other = static_cast<uint16_t>(g.opponentScore);
  return mover < kLowMaterialScore && other < kLowMaterialScore &&
         RecognizeLowMaterial(w.pos.search, mover, other) == 2;
}

int32_t DrawValue(const Settings& settings, int32_t ply) {
  return (ply & 1) == 0 ? settings.drawScore : -settings.drawScore;
}

}  // namespace tolgar::modern
