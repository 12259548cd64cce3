#include "engine/game/types.h"

namespace tolgar {

TGame game;

}  // namespace tolgar
