// Engine start-up shared by the engine program and the developer tool.
#pragma once

namespace tolgar {

// Unit start-up (list start, random seed, option defaults), the standard chess
// game options, game set-up and the game position. Writes nothing.
void StartEngine();

}  // namespace tolgar
