// The parts of the system layer that the C++ library already gives the same
// way on every supported system: clocks, sleeping and the second thread.
#include <chrono>
#include <utility>

#include "platform/platform.h"

namespace tolgar::platform {

uint32_t TickCount() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

uint32_t ClockSeed() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(us));
}

void Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void StartThread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

}  // namespace tolgar::platform
