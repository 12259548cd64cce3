// The system layer on Linux and other POSIX systems.
#ifndef _WIN32

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <utility>

#include "platform/platform.h"

namespace tolgar::platform {

bool ReadLine(std::string& line) {
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void WriteBytes(const char* data, size_t size) {
  std::fwrite(data, 1, size, stdout);
  std::fflush(stdout);
}

bool ErrorOutputIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int MuteErrorOutput() {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int nowhere = open("/dev/null", O_WRONLY);
  if (saved >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
  if (nowhere >= 0) close(nowhere);
  return saved;
}

void RestoreErrorOutput(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
}

uint64_t AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t value = 0;
  std::string unit;
  while (meminfo >> key >> value) {
    std::getline(meminfo, unit);
    if (key == "MemAvailable:") return value * 1024;
  }
  // No figure: report what sysconf knows rather than nothing at all.
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize < 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

size_t UsableSize(void* block) { return malloc_usable_size(block); }

void AdviseLargePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Only whole large pages inside the block can be advised.
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t last = (start + bytes) & ~(kLargePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

static std::string FindProgramDirectory() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  std::string path;
  if (n > 0) {
    path.assign(buffer, static_cast<size_t>(n));
  } else {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) != nullptr) return std::string(cwd) + kPathSeparator;
    return std::string(".") + kPathSeparator;
  }
  size_t slash = path.rfind(kPathSeparator);
  return path.substr(0, slash + 1);
}

const std::string& ProgramDirectory() {
  static const std::string directory = FindProgramDirectory();
  return directory;
}

std::string ResolvePath(const std::string& directory, const std::string& name) {
  if (name.empty() || name.front() == kPathSeparator) return name;
  return directory + name;
}

FileHandle OpenForReading(const std::string& name) {
  int handle = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle == -1) return kNoFile;
  ::posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL);
  return handle;
}

uint64_t FileSize(FileHandle file) {
  struct stat info {};
  if (::fstat(static_cast<int>(file), &info) != 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}

int64_t ReadBytes(FileHandle file, void* buffer, uint64_t count) {
  for (;;) {
    ssize_t n = ::read(static_cast<int>(file), buffer, count);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

bool SeekTo(FileHandle file, uint64_t offset) {
  return ::lseek(static_cast<int>(file), static_cast<off_t>(offset), SEEK_SET) != -1;
}

bool CloseFile(FileHandle file) { return ::close(static_cast<int>(file)) == 0; }

bool IsRegularFile(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int32_t LastError() { return errno; }

std::string ErrorMessage(int32_t code) { return std::strerror(code); }

static std::string GroupingText(const char* grouping) {
  // POSIX grouping is a byte array where CHAR_MAX (or the end) stops further
  // grouping; the formatting unit reads the first group size of a
  // ";"-separated text, so "\3\3" becomes "3;3;0".
  std::string text;
  for (const char* g = grouping; *g > 0 && *g != CHAR_MAX; ++g) {
    if (!text.empty()) text += ';';
    text += std::to_string(static_cast<int>(*g));
  }
  if (!text.empty()) text += ";0";
  return text;
}

// The characters between the hours and the minutes conversions of a time
// format such as "%H:%M:%S"; empty when the format does not show them.
static std::string TimeSeparator(const std::string& format) {
  size_t hours = format.find('%');
  if (hours == std::string::npos || hours + 1 >= format.size()) return "";
  size_t letter = hours + 1;
  if (format[letter] == 'E' || format[letter] == 'O') ++letter;
  size_t next = format.find('%', letter + 1);
  if (next == std::string::npos) return "";
  return format.substr(letter + 1, next - letter - 1);
}

RegionalInfo ReadRegionalInfo() {
  // Defaults for what a POSIX locale does not describe at all: the negative
  // sign and format, the list separator. Numbers in every POSIX locale carry
  // a leading zero before a bare fraction.
  RegionalInfo info{.decimalSeparator = ".",
                    .thousandsSeparator = ",",
                    .grouping = "0",
                    .negativeSign = "-",
                    .negativeFormat = 1,
                    .leadingZero = 1,
                    .listSeparator = ";",
                    .timeSeparator = ":"};

  // Queried through a locale object, never installed, so the protocol text
  // the engine writes keeps the C locale's form.
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return info;
  std::string decimal(nl_langinfo_l(RADIXCHAR, loc));
  std::string thousands(nl_langinfo_l(THOUSEP, loc));
  std::string grouping = GroupingText(nl_langinfo_l(GROUPING, loc));
  std::string time = TimeSeparator(nl_langinfo_l(T_FMT, loc));
  freelocale(loc);

  if (thousands.empty() && grouping.empty()) {
    // The C and POSIX locales define no digit grouping at all; a user without
    // regional settings gets the customary "1,234.5" form.
    thousands = std::string(1, ',');
    grouping = std::string("3;0");
  }
  if (!decimal.empty()) info.decimalSeparator = std::move(decimal);
  info.thousandsSeparator = std::move(thousands);
  if (!grouping.empty()) info.grouping = std::move(grouping);
  if (!time.empty()) info.timeSeparator = std::move(time);
  return info;
}

[[noreturn]] void EndProcess(int code) {
  std::fflush(stdout);
  std::_Exit(code);
}

}  // namespace tolgar::platform

#endif  // _WIN32
