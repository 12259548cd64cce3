// Every line the engine writes goes through WriteLine, under the one lock.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tolgar {

struct Console {
  platform::Lock lock;
  std::atomic<bool> debug{false};
  // Tests replace the sink to capture output; the engine writes to stdout.
  void (*sink)(const char* data, size_t size) = platform::WriteBytes;
};

extern Console console;

// Appends the system's line end, writes and flushes, all under the output lock.
void WriteLine(std::string_view text);
// "info string " + text, only while the debug flag is set.
void InfoString(std::string_view text);
// "info string " + text whatever the debug flag: for input the engine did not
// take as sent (a refused position, a move it did not play), which the client
// must hear about to stay in step.
void InfoNote(std::string_view text);
// "Unknown string \"" + text + "\"" through InfoString.
void ReportUnknown(std::string_view text);

}  // namespace tolgar
