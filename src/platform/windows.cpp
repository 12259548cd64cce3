// The system layer on Windows (32 and 64 bit), built with MinGW-w64.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <malloc.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/platform.h"

namespace tolgar::platform {

namespace {

// Text mode would turn every LF written into CR LF (so a CR LF line would
// arrive as CR CR LF) and would end input at a stray Ctrl-Z. Both streams are
// switched to binary mode once, before their first use.
bool SwitchConsoleToBinary() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  return true;
}

void EnsureBinaryConsole() {
  static const bool switched = SwitchConsoleToBinary();
  (void)switched;
}

constexpr DWORD kLargestRead = 1u << 30;
constexpr size_t kLocaleTextSize = 64;
constexpr DWORD kMessageSize = 512;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string FindProgramDirectory() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) {
      path.clear();
      break;
    }
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  size_t cut = path.find_last_of("\\/");
  if (cut != std::string::npos) return path.substr(0, cut + 1);
  // No path at all: the working directory stands in, as it does for a
  // program started from there.
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::string cwd(size, '\0');
  DWORD n = GetCurrentDirectoryA(size, cwd.data());
  cwd.resize(n < size ? n : 0);
  if (cwd.empty() || !IsSeparator(cwd.back())) cwd += kPathSeparator;
  return cwd;
}

std::string LocaleText(LCTYPE what) {
  char buffer[kLocaleTextSize];
  int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, what, buffer, sizeof buffer);
  // n counts the closing zero; 0 means the setting is not available.
  return n > 1 ? std::string(buffer, static_cast<size_t>(n - 1)) : std::string();
}

int LocaleNumber(LCTYPE what, int fallback) {
  std::string text = LocaleText(what);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
  return std::stoi(text);
}

void KeepIfSet(std::string& setting, std::string value) {
  if (!value.empty()) setting = std::move(value);
}

}  // namespace

bool ReadLine(std::string& line) {
  EnsureBinaryConsole();
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void WriteBytes(const char* data, size_t size) {
  EnsureBinaryConsole();
  std::fwrite(data, 1, size, stdout);
  std::fflush(stdout);
}

namespace {

// The largest run of free addresses: a table is one block, so in a 32-bit
// process this, not the sum of free space, says what can be allocated.
uint64_t LargestFreeRegion() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  auto* address = static_cast<char*>(system.lpMinimumApplicationAddress);
  auto* end = static_cast<char*>(system.lpMaximumApplicationAddress);
  uint64_t largest = 0;
  MEMORY_BASIC_INFORMATION region{};
  while (address < end && VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_FREE && region.RegionSize > largest) largest = region.RegionSize;
    address = static_cast<char*>(region.BaseAddress) + region.RegionSize;
  }
  return largest;
}

}  // namespace

bool ErrorOutputIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

uint64_t AvailableMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  // What can still be committed; when the address space is the tighter limit
  // (32 bits), the largest block that still fits in it.
  uint64_t commit = status.ullAvailPageFile;
  if (status.ullAvailVirtual >= commit) return commit;
  uint64_t block = LargestFreeRegion();
  return block < commit ? block : commit;
}

// No library of the Windows builds chatters on standard error.
int MuteErrorOutput() { return -1; }

void RestoreErrorOutput(int) {}

size_t UsableSize(void* block) { return _msize(block); }

// Large pages need a privilege few accounts have: the hint is not taken.
void AdviseLargePages(void*, size_t) {}

const std::string& ProgramDirectory() {
  static const std::string directory = FindProgramDirectory();
  return directory;
}

std::string ResolvePath(const std::string& directory, const std::string& name) {
  if (name.empty()) return name;
  if (name.size() >= 2 && name[1] == ':') return name;
  if (IsSeparator(name.front())) return directory.substr(0, 2) + name;
  return directory + name;
}

FileHandle OpenForReading(const std::string& name) {
  HANDLE file = CreateFileA(name.c_str(),
                            GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr,
                            OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return kNoFile;
  return reinterpret_cast<FileHandle>(file);
}

uint64_t FileSize(FileHandle file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(reinterpret_cast<HANDLE>(file), &size)) return 0;
  return static_cast<uint64_t>(size.QuadPart);
}

int64_t ReadBytes(FileHandle file, void* buffer, uint64_t count) {
  DWORD wanted = count < kLargestRead ? static_cast<DWORD>(count) : kLargestRead;
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(file), buffer, wanted, &got, nullptr)) return -1;
  return got;
}

bool SeekTo(FileHandle file, uint64_t offset) {
  LARGE_INTEGER target{};
  target.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(reinterpret_cast<HANDLE>(file), target, nullptr, FILE_BEGIN) != 0;
}

bool CloseFile(FileHandle file) { return CloseHandle(reinterpret_cast<HANDLE>(file)) != 0; }

bool IsRegularFile(const std::string& name) {
  DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int32_t LastError() { return static_cast<int32_t>(GetLastError()); }

std::string ErrorMessage(int32_t code) {
  char buffer[kMessageSize];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr,
                           static_cast<DWORD>(code),
                           0,
                           buffer,
                           kMessageSize,
                           nullptr);
  return std::string(buffer, n);
}

RegionalInfo ReadRegionalInfo() {
  RegionalInfo info{.decimalSeparator = ".",
                    .thousandsSeparator = ",",
                    .grouping = "0",
                    .negativeSign = "-",
                    .negativeFormat = 1,
                    .leadingZero = 2,
                    .listSeparator = ";",
                    .timeSeparator = ":"};
  KeepIfSet(info.decimalSeparator, LocaleText(LOCALE_SDECIMAL));
  KeepIfSet(info.thousandsSeparator, LocaleText(LOCALE_STHOUSAND));
  KeepIfSet(info.grouping, LocaleText(LOCALE_SGROUPING));
  KeepIfSet(info.negativeSign, LocaleText(LOCALE_SNEGATIVESIGN));
  info.negativeFormat = LocaleNumber(LOCALE_INEGNUMBER, info.negativeFormat);
  info.leadingZero = LocaleNumber(LOCALE_ILZERO, info.leadingZero);
  KeepIfSet(info.listSeparator, LocaleText(LOCALE_SLIST));
  KeepIfSet(info.timeSeparator, LocaleText(LOCALE_STIME));
  return info;
}

[[noreturn]] void EndProcess(int code) {
  std::fflush(stdout);
  // The input thread may hold the C runtime's stdin lock inside a blocking
  // read; ExitProcess would run the runtime's shutdown, which waits for that
  // lock for ever. Terminating skips it, and the engine has nothing to save.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  for (;;) ::Sleep(INFINITE);
}

}  // namespace tolgar::platform

#endif  // _WIN32
