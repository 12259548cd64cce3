// A recorded line's moves, found by replaying its move indexes from the root
// position: the form a line is handed to the printer in.
#pragma once

namespace tolgar {

struct Worker;
struct PvLine;
struct LineInfo;

// Fills the record's moves with the line's. Stops at an index the position
// does not have or at a move it may not play (so also after a mate), and
// after the move that brings a position for the third time, the game's
// positions since the last "position" command counted, or that reaches the
// fifty-move draw. Generates at the current list start, which lies past the
// lists a running search uses, over the generator's outputs and the passes'
// pieces; the search position is as it was afterwards.
void ReplayLine(Worker& w, const PvLine& line, LineInfo& info);

}  // namespace tolgar
