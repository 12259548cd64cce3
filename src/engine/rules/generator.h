// GenerateMoves: pseudo-legal moves, attack maps and the static score in one walk.
#pragma once

#include <cstdint>

#include "engine/game/board.h"

namespace tolgar {

namespace generation {
struct StandardPassState;
}
using generation::StandardPassState;

// Places [begin, end) of a move list.
struct MoveSpan {
  uint16_t begin;
  uint16_t end;
};
constexpr int32_t kMaxMoveSpans = 64;

struct Generator {
  // Outputs, overwritten by each call.
  int32_t moveCount = 0;
  uint8_t attacks[2][kBoardCells] = {};
  bool inCheck[2] = {};
  uint8_t captureState[2] = {};
  uint8_t moverCaptureState = 0;
  uint8_t bestKey = 0;
  int16_t moverScore = 0;     // side score of the side to move
  int16_t opponentScore = 0;  // side score of the other side
  int16_t staticScore = 0;
  // While false nothing is written to the move buffer and the count keeps its value.
  bool storeFlag = true;
  // Standard chess takes passes of its own, built on sets of squares; this
  // sends every game through the general passes, so that the two can be
  // compared.
  bool generalOnly = false;
  // GenerateSummary left the list and the maps for CompleteMoves.
  bool movesPending = false;
  // CompleteMoves wrote only the moves that may reach its threshold, all
  // of them within these spans, in list order.
  bool listPartial = false;
  int32_t triedSpanCount = 0;
  MoveSpan triedSpans[kMaxMoveSpans] = {};
};

// Generation reads the search position of `pos` and writes its list at
// pos.listStart; the standard passes keep their pieces in `sets`.
void GenerateMoves(SearchBoard& pos, Generator& gen, StandardPassState& sets);
// The same outputs but the move list and the attack maps, which standard
// chess leaves until CompleteMoves is called for the same position: most
// positions the search generates are scored and left, never searched.
void GenerateSummary(SearchBoard& pos, Generator& gen, StandardPassState& sets);
// True only when a generation of the search position would find the side
// that just moved with its king attacked (inCheck of that side): a pawn,
// knight or line piece of the side to move attacks it. A search leaves such
// a position at once, so it need not be generated; false says nothing.
bool KingLeftAttacked(const Position& position, const Generator& gen, StandardPassState& sets);
// What a position tells, before any of its moves is made, about which of
// them leave the mover's king attacked: the pieces that give check, the
// squares that answer a single check, and the pinned pieces. Known only in
// standard chess with one king of the mover; sets of squares of the 8 x 8
// board (bit 8 * rank + file).
struct KingGuard {
  bool known = false;
  int8_t king = 0;
  uint64_t checkers = 0;
  uint64_t evasions = 0;  // with one checker: it and the squares between it and the king
  uint64_t pinned = 0;
};
// The guard of the search position for the side `mover`, which is to make
// the moves (whichever side the position holds to move).
KingGuard GuardKing(const Position& position, const Generator& gen, StandardPassState& sets, int mover);
// KingLeftAttacked of the position a move made from the guarded one leads
// to: most moves are settled by the guard without reading the board.
bool KingLeftAttacked(const Position& position, const Generator& gen, StandardPassState& sets, const KingGuard& guard,
                      const Move& move);
// What a generation of the search position would give as inCheck[side]
// for the side to move, found without one: 1 or 0, or -1 when only a
// generation can tell (other games, several kings, the other side). No
// output of the generator is touched.
int InCheckWithoutGenerating(const Position& position, const Generator& gen, StandardPassState& sets, int side);
// Writes the list and the maps GenerateSummary left, if it left them. A
// search below the horizon tries only the moves whose key reaches its
// threshold; with `threshold` above 0 the list may hold zero records (key 0)
// in place of moves whose key is below it, and then listPartial is set and
// the attack maps are not written.
void CompleteMoves(const Position& position, Generator& gen, StandardPassState& sets, uint8_t threshold = 0);

}  // namespace tolgar
