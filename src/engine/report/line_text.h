// The text of a recorded line, rebuilt by replaying its move indexes from the
// root position.
#pragma once

#include <cstdint>
#include <string>

namespace tolgar {

struct Worker;

// Every move followed by one blank; stops at an index the position does not
// have or at a move it may not play (so also after a mate), and after the
// move that brings a position for the third time, the game's positions since
// the last "position" command counted. The search position is as it was
// afterwards.
std::string LineText(Worker& w, int32_t entry);

}  // namespace tolgar
