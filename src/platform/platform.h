// The thin operating-system layer: everything the engine asks of the system
// goes through here, so the rest of the code is plain portable C++. One source
// file per system family implements it (posix.cpp, windows.cpp); each compiles
// to nothing on the other family, so the build needs no system test of its own.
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
// last word (a move "e2e4" + CR is illegal to a tournament runner). Windows
// GUIs expect CR LF.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

// Writes the bytes to standard output unchanged and flushes them: a CR LF
// written here reaches the reader as exactly those two bytes.
void WriteBytes(const char* data, size_t size);

// Whether standard error goes to a terminal (and not to a file or a pipe).
bool ErrorOutputIsTerminal();

// Standard error goes nowhere until RestoreErrorOutput is given what this
// answered: a library's chatter about its own housekeeping is no message for
// the user.
int MuteErrorOutput();
void RestoreErrorOutput(int saved);

// Milliseconds from a monotonic clock, wrapping at 2^32 like the tick counter
// the engine's clock arithmetic expects.
uint32_t TickCount();

// Wall-clock derived value, used only to seed the random generator.
uint32_t ClockSeed();

void Sleep(uint32_t milliseconds);

// Bytes of memory the process can still have committed: what the system can
// hand out, and on a small address space also what is left of that.
uint64_t AvailableMemory();

// Bytes usable in a block that malloc, calloc or realloc returned.
size_t UsableSize(void* block);

// Asks the system to back the block's untouched pages with large pages
// where it can: a table probed at random then misses the address cache far
// less. Only a hint; the block and its contents are unchanged.
void AdviseLargePages(void* block, size_t bytes);

// Directory of the running executable, ending in the path separator.
const std::string& ProgramDirectory();

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
// Between the folders of a list of them (the option "SyzygyPath").
constexpr char kPathListSeparator = ';';
#else
constexpr char kPathSeparator = '/';
constexpr char kPathListSeparator = ':';
#endif

// `name` as a full path: relative names are taken below `directory` (which
// ends in a separator); names the system reads as absolute stay as they are,
// and on systems with drives a name rooted without one gets the drive of
// `directory`.
std::string ResolvePath(const std::string& directory, const std::string& name);

// An open file of the system; kNoFile when none.
using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

// Opens an existing file for sequential reading, sharing it with writers.
// kNoFile on failure, with the reason in LastError().
FileHandle OpenForReading(const std::string& name);
// The file's size in bytes; 0 when the system cannot tell.
uint64_t FileSize(FileHandle file);
// Reads up to `count` bytes; the number read (0 at the end of the file), or
// -1 on failure with the reason in LastError().
int64_t ReadBytes(FileHandle file, void* buffer, uint64_t count);
// Moves the read position to `offset` bytes from the start.
bool SeekTo(FileHandle file, uint64_t offset);
// False (with the reason in LastError()) when the system reports an error.
bool CloseFile(FileHandle file);
// True for an existing plain file, false for directories and missing names.
bool IsRegularFile(const std::string& name);

// The calling thread's last system error code of a file operation; a missing
// file is code 2 on every supported system.
int32_t LastError();
// The system's own text for an error code, as the system words it.
std::string ErrorMessage(int32_t code);

// The user's regional number and time settings, as the formatting unit needs
// them. Texts are raw; the formatting unit cuts them to the lengths it stores.
struct RegionalInfo {
  std::string decimalSeparator;
  std::string thousandsSeparator;
  std::string grouping;  // ";"-separated group sizes, e.g. "3;0"
  std::string negativeSign;
  int negativeFormat = 1;
  int leadingZero = 1;
  std::string listSeparator;
  std::string timeSeparator;
};

// Reads the user's settings without installing them, so the protocol text
// written with the C locale is never affected.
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

// Flushes standard output and ends the process at once with `code`, without
// running destructors or waiting for the input thread, which may still be
// blocked in a read.
[[noreturn]] void EndProcess(int code);

}  // namespace tolgar::platform
