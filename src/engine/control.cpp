#include "engine/control.h"

namespace tolgar {

Control control;

}  // namespace tolgar
