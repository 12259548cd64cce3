// The order in which moves are tried: the root order, the order of each
// node's moves, and the line memory, which puts first the move a root move's
// last search chose at each ply.
#pragma once

#include <cstdint>

#include "engine/game/board.h"
#include "engine/rules/generator.h"

namespace tolgar {

struct Worker;

// The root order before any move is searched: falling ordering key (rising
// when the goal is reversed), equal keys in list order. Clears each root
// move's result.
void BuildRootOrder(Worker& w);
// Root move n, which scored v, rises above the moves before it that scored
// less; equal scores do not overtake.
void MoveUpRootOrder(Worker& w, int32_t n, int16_t v);
// After a re-search the move's exact score may differ from the bound that
// placed it. With several lines asked for, the lines are ranked by score, so
// it takes its place among the n + 1 moves searched so far; equal scores do
// not overtake.
void PlaceAmongSearched(Worker& w, int32_t n, int32_t rootIndex, int16_t v);

// The order in which the node at ply p tries its moves: the line memory's
// move first when it is one of the node's count moves, then falling
// ordering key, generation order among equal keys.
void OrderMoves(Worker& w, int32_t ply, const Move* list, int32_t count);
// The part of that order a node whose threshold is above 0 tries: the line
// memory's move if there is one, then the moves whose key reaches the
// threshold. Answers the entries written; `last` receives the index that
// would end the full order, `memoryMove` the line memory's move or -1.
int32_t OrderTriedMoves(Worker& w, int32_t ply, const Move* list, int32_t count, uint8_t threshold, int32_t& last,
                        int32_t& memoryMove);
// OrderTriedMoves for a list that holds moves only within the spans, in
// list order (a partial list); the rest are places below the threshold.
int32_t OrderTriedSpans(Worker& w, int32_t ply, const Move* list, int32_t count, uint8_t threshold,
                        const MoveSpan* spans, int32_t spanCount, int32_t& memoryMove);
// The index that ends the full order: the lowest key, generated last among
// equals, or the line memory's move `first` when it is the only one.
int32_t LastInOrder(const Move* list, int32_t count, int32_t first);
// The chosen move of the node at ply q, worked out first if it is pending.
// It generates the pending node's moves behind board.listStart, so it is
// called only where no generation awaits completion: between root moves.
int32_t ChosenMove(Worker& w, int32_t q);

// The line memory starts empty for every search.
void ClearLineMemory(Worker& w);
// The last line searched below this root move, tried first next time.
void RememberChosenMoves(Worker& w, int32_t rootIndex);
// The best line found below this root move, tried first next time.
void RememberBestLine(Worker& w, int32_t rootIndex);

}  // namespace tolgar
