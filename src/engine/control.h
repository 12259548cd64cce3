// Flags the input thread and the search thread share. Each is a single value
// written by one thread and polled by the other; atomics give that polling a
// defined meaning without any lock.
#pragma once

#include <atomic>
#include <cstdint>

namespace tolgar {

constexpr uint8_t kSearchIdle = 0;
constexpr uint8_t kSearchRequested = 2;

// Every value the stop flag takes, whoever sets it: the interpreter on
// "stop" or "quit", the search on its own limits, or before it starts.
constexpr uint8_t kStopNone = 0;
constexpr uint8_t kStopByProtocol = 1;
constexpr uint8_t kStopBySearch = 3;
constexpr uint8_t kStopBeforeSearch = 4;

struct Control {
  std::atomic<bool> running{false};
  std::atomic<uint8_t> searchState{kSearchIdle};
  std::atomic<uint8_t> stopFlag{kStopNone};
};

extern Control control;

}  // namespace tolgar
