// The thin operating-system layer: everything the engine asks of the system
// goes through here, so the rest of the code is plain portable C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tolgar::platform {

// Reads one line from standard input without its terminator (LF, or CR LF).
// Returns false at the end of input.
bool ReadLine(std::string& line);

// Every line the engine writes ends with the system's own line end: clients
// split lines the way their system does, and a stray CR stays glued to the
// last word (a move "e2e4" + CR is illegal to a tournament runner).
inline constexpr std::string_view kLineEnd = "\n";

// Writes the bytes to standard output and flushes them.
void WriteBytes(const char* data, size_t size);

// Whether standard error goes to a terminal (and not to a file or a pipe).
bool ErrorOutputIsTerminal();

// Milliseconds from a monotonic clock, wrapping at 2^32 like the tick counter
// the engine's clock arithmetic expects.
uint32_t TickCount();

// Wall-clock derived value, used only to seed the random generator.
uint32_t ClockSeed();

void Sleep(uint32_t milliseconds);

// Bytes of memory the system can still hand out (MemAvailable on Linux).
uint64_t AvailableMemory();

// Directory of the running executable, ending in the path separator.
const std::string& ProgramDirectory();

constexpr char kPathSeparator = '/';

// The user's regional number and time settings, as the formatting unit needs
// them. Texts are raw; the formatting unit cuts them to the lengths it stores.
struct RegionalInfo {
  std::string decimalSeparator;
  std::string thousandsSeparator;
  std::string grouping;      // ";"-separated group sizes, e.g. "3;0"
  std::string negativeSign;
  int negativeFormat = 1;
  int leadingZero = 1;
  std::string listSeparator;
  std::string timeSeparator;
};

// Reads the locale named by the environment without installing it, so the
// protocol text written with the C locale is never affected.
RegionalInfo ReadRegionalInfo();

// The one lock of the engine.
class Lock {
 public:
  void Acquire() { mutex_.lock(); }
  void Release() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Starts the second thread. The thread object is detached: at shutdown the
// process simply ends, as the engine needs nothing from it any more.
void StartThread(std::function<void()> body);

}  // namespace tolgar::platform
