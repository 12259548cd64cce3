// Program entry: start-up, the input thread, the main loop and the interpreter.
#include "engine/startup.h"

int main() {
  tolgar::StartEngine();
  return 0;
}
