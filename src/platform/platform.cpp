/*
 * Asks a Linux system for console input and output, clocks, free memory, the program's directory,
 * regional settings and a background thread. Most functions stand alone and keep nothing between
 * calls; ProgramDirectory caches its first answer. ReadRegionalInfo turns the locale's numeric and
 * time conventions into plain strings, with GroupingText converting the group sizes, and leaves
 * the calling thread's locale as it found it.
 */
#include "platform/platform.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

namespace tolgar::platform {

bool ReadLine(std::string& line) {
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void WriteBytes(const char* data, size_t size) {
  std::fwrite(data, 1, size, stdout);
  // Output to a pipe is normally block-buffered; without the flush a reader could wait for a line
  // still held here.
  std::fflush(stdout);
}

uint32_t TickCount() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // Keeps the low 32 bits; unsigned differences stay right across the wrap: 5 - 4294967290 gives
  // 11.
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

uint32_t ClockSeed() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(us));
}

void Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint64_t AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t value = 0;
  std::string unit;
  while (meminfo >> key >> value) {
    // Consumes the rest of the line, unit included, so the next read starts at a key. The figures
    // are in units of 1024 bytes.
    std::getline(meminfo, unit);
    if (key == "MemAvailable:") return value * 1024;
  }
  // No figure: report what sysconf knows rather than nothing at all.
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize < 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

static std::string FindProgramDirectory() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  std::string path;
  if (n > 0) {
    // readlink writes no terminating zero, so the length must come from n.
    path.assign(buffer, static_cast<size_t>(n));
  } else {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) != nullptr) return std::string(cwd) + kPathSeparator;
    return std::string(".") + kPathSeparator;
  }
  size_t slash = path.rfind(kPathSeparator);
  // Keeps everything up to and including the last separator: "/opt/x/run" gives "/opt/x/".
  return path.substr(0, slash + 1);
}

const std::string& ProgramDirectory() {
  // Initialised once, even with concurrent first calls; a later change of the working directory
  // doesn't alter the answer.
  static const std::string directory = FindProgramDirectory();
  return directory;
}

static std::string GroupingText(const char* grouping) {
  // POSIX grouping is a byte array (CHAR_MAX ends repetition); the formatting
  // unit reads the first group size of a ";"-separated text.
  std::string text;
  for (const char* g = grouping; *g != 0 && *g != 127; ++g) {
    if (!text.empty()) text += ';';
    text += std::to_string(static_cast<int>(*g));
  }
  // Sizes 3, 2 become "3;2;0". An empty list stays empty, which the caller uses to recognise a
  // locale without grouping.
  if (!text.empty()) text += ";0";
  return text;
}

RegionalInfo ReadRegionalInfo() {
  RegionalInfo info;
  // The empty name selects the locale from the user's environment; "C" is the fallback. If both
  // fail, the texts in info stay empty.
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return info;
  const char* name = nl_langinfo_l(CODESET, loc);
  (void)name;
  // Switches only this thread, because localeconv takes no locale argument. Its texts are copied
  // before the switch back, since later calls may overwrite them.
  locale_t previous = uselocale(loc);
  const char* lcNumeric = setlocale(LC_NUMERIC, nullptr);
  (void)lcNumeric;
  struct lconv* conv = localeconv();
  std::string decimal = conv->decimal_point ? conv->decimal_point : "";
  std::string thousands = conv->thousands_sep ? conv->thousands_sep : "";
  std::string grouping = conv->grouping ? GroupingText(conv->grouping) : "";
  uselocale(previous);
  if (thousands.empty() && grouping.empty()) {
    // The C and POSIX locales define no digit grouping at all; a user without
    // regional settings gets the customary "1,234.5" form.
    thousands = ",";
    grouping = "3;0";
  }
  info.decimalSeparator = decimal.empty() ? "." : decimal;
  info.thousandsSeparator = thousands;
  info.grouping = grouping.empty() ? "0" : grouping;
  info.negativeSign = "-";
  info.negativeFormat = 1;
  info.leadingZero = 1;
  info.listSeparator = ";";
  std::string timeFormat = nl_langinfo_l(T_FMT, loc);
  info.timeSeparator = ":";
  // Takes the character after the first two-character conversion: "%H.%M.%S" gives ".". A format
  // such as "%T" is too short for the loop and keeps ":".
  for (size_t i = 0; i + 2 < timeFormat.size(); ++i) {
    if (timeFormat[i] == '%' && timeFormat[i + 2] != '%') {
      info.timeSeparator = std::string(1, timeFormat[i + 2]);
      break;
    }
  }
  freelocale(loc);
  return info;
}

void StartThread(std::function<void()> body) {
  // Destroying a std::thread that is still joinable terminates the program, so the temporary has
  // to be detached.
  std::thread(std::move(body)).detach();
}

}  // namespace tolgar::platform
