#include "lib/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/format.h"
#include "lib/strings.h"
#include "platform/platform.h"

namespace tolgar {

Files files;

namespace {

constexpr const char* kFileIsClosed = "File Is Closed";
constexpr size_t kMaxSystemMessage = 260;

std::string SystemMessage(int code) {
  std::string message = std::strerror(code);
  if (message.size() > kMaxSystemMessage) message.resize(kMaxSystemMessage);
  ReplaceEvery(message, "\r\n", " ");
  return TrimBlanks(message);
}

// Nothing is retried and nothing is shown: the caller decides what to report.
void RecordError(const std::string& name, int code) {
  files.lastErrorCode = code;
  files.lastErrorText = name + "\n" + SystemMessage(code) + " (" + FormatCount(code, 0, true) + ")";
}

}  // namespace

TFile::~TFile() {
  if (IsOpen()) Close();
}

bool TFile::Open(const std::string& name) {
  if (IsOpen()) Close();
  fileName_ = name;
  position_ = 0;
  size_ = 0;
  int handle = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle == -1) {
    RecordError(fileName_, errno);
    return false;
  }
  handle_ = handle;
  struct stat info {};
  if (::fstat(handle_, &info) == 0) size_ = static_cast<uint64_t>(info.st_size);
  ::posix_fadvise(handle_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

bool TFile::Read(void* buffer, uint64_t count) {
  char* out = static_cast<char*>(buffer);
  uint64_t done = 0;
  while (done < count) {
    ssize_t n = ::read(handle_, out + done, count - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Recorded, but the caller goes on with what the buffer holds.
      RecordError(fileName_, errno);
      position_ += count;
      ::lseek(handle_, static_cast<off_t>(position_), SEEK_SET);
      return true;
    }
    done += static_cast<uint64_t>(n);
  }
  position_ += done;
  return true;
}

bool TFile::Close() {
  if (!IsOpen()) {
    files.lastErrorText = kFileIsClosed;
    return false;
  }
  if (::close(handle_) != 0) RecordError(fileName_, errno);
  handle_ = -1;
  return true;
}

const std::string& ProgramDirectory() { return platform::ProgramDirectory(); }

std::string ExpandPath(const std::string& name) {
  if (name.empty()) return name;
  if (name.front() == platform::kPathSeparator) return name;
  return ProgramDirectory() + name;
}

bool FileExists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadBlock(const std::string& name, void* buffer, uint64_t limit) {
  TFile file;
  if (!file.Open(name)) return false;
  uint64_t count = file.Size() < limit ? file.Size() : limit;
  file.Read(buffer, count);
  file.Close();
  return true;
}

std::string ReadTextFile(const std::string& name) {
  TFile file;
  if (!file.Open(name)) return std::string();
  std::string text(file.Size(), '\0');
  file.Read(text.data(), text.size());
  file.Close();
  // A file that shrank while it was read keeps only what arrived.
  text.resize(file.Position() < text.size() ? file.Position() : text.size());
  return text;
}

}  // namespace tolgar
