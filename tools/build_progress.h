// The progress line of a long book build: one line on the terminal, written
// over a few times a second, gone when the build is done.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace tolgar::tool {

class BuildProgress {
 public:
  // Writes nothing unless `shown`; a total of 0 bytes means unknown (standard
  // input among the inputs).
  BuildProgress(std::FILE* out, bool shown, uint64_t totalBytes);
  // Bytes read of the current input, games so far and positions held.
  void Update(uint64_t inputBytes, uint64_t games, uint32_t positions);
  // The current input is done after this many bytes.
  void FinishInput(uint64_t inputBytes) { bytesBefore_ += inputBytes; }
  // Removes the line, before other text or at the end.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* out_;
  bool shown_;
  bool drawn_ = false;
  uint64_t totalBytes_;
  uint64_t bytesBefore_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = start_;
};

}  // namespace tolgar::tool
