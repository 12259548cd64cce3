// The text of a recorded line, rebuilt by replaying its move indexes from the
// root position.
#pragma once

#include <cstdint>
#include <string>

namespace tolgar {

struct Worker;

// Every move followed by one blank; stops at an index the position does not
// have or at a move it may not play (so also after a mate). The search
// position is as it was afterwards.
std::string LineText(Worker& w, int32_t entry);

}  // namespace tolgar
