// A score as the protocol writes it: centipawns, mate distance or infinity.
#pragma once

#include <cstdint>
#include <string>

namespace tolgar {

// bound: 0 exact, 1 lower bound, 2 upper bound.
std::string ScoreText(int16_t score, uint8_t bound);

}  // namespace tolgar
