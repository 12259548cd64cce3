// A score as the protocol writes it: centipawns or mate distance.
#pragma once

#include <cstdint>
#include <string>

namespace tolgar {

// bound: 0 exact, 1 lower bound, 2 upper bound. Empty for a score the protocol
// has no form for (none yet, or the window's edge), so the line omits it.
std::string ScoreText(int16_t score, uint8_t bound);

}  // namespace tolgar
