/*
 * Reads files through a handle that closes itself, and leaves the latest failure in the shared
 * `files` record instead of raising it. The two whole-file readers open, read and close in one
 * call, sized by the length taken at opening. A read reports success even after an error, so the
 * text reader takes its final length from the handle's position.
 */
#include "lib/files.h"

#include "lib/format.h"
#include "lib/strings.h"
#include "platform/platform.h"

namespace tolgar {

Files files;

namespace {

constexpr const char* kFileIsClosed = "File Is Closed";
constexpr size_t kMaxSystemMessage = 260;

std::string SystemMessage(int code) {
  std::string message = platform::ErrorMessage(code);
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
  // Cleared before the attempt, so a failed open leaves no size or position of the previous file
  // behind.
  size_ = 0;
  platform::FileHandle handle = platform::OpenForReading(name);
  if (handle == platform::kNoFile) {
    RecordError(fileName_, platform::LastError());
    return false;
  }
  handle_ = handle;
  size_ = platform::FileSize(handle_);
  return true;
}

bool TFile::Read(void* buffer, uint64_t count) {
  char* out = static_cast<char*>(buffer);
  uint64_t done = 0;
  while (done < count) {
    int64_t n = platform::ReadBytes(handle_, out + done, count - done);
    // The end of the file: the position then moves by what arrived, less than `count`.
    if (n == 0) break;
    if (n < 0) {
      // Recorded, but the caller goes on with what the buffer holds.
      RecordError(fileName_, platform::LastError());
      // After an error the position counts the whole block as read, so ReadTextFile keeps its full
      // length, with zero bytes where nothing was written.
      position_ += count;
      platform::SeekTo(handle_, position_);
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
  if (!platform::CloseFile(handle_)) RecordError(fileName_, platform::LastError());
  // Dropped even when closing failed, so the destructor does not close the same handle again.
  handle_ = platform::kNoFile;
  return true;
}

const std::string& ProgramDirectory() { return platform::ProgramDirectory(); }

std::string ExpandPath(const std::string& name) { return platform::ResolvePath(ProgramDirectory(), name); }

bool FileExists(const std::string& name) { return platform::IsRegularFile(name); }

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
  // Bytes appended to the file after it was opened are not read.
  std::string text(file.Size(), '\0');
  file.Read(text.data(), text.size());
  file.Close();
  // A file that shrank while it was read keeps only what arrived.
  text.resize(file.Position() < text.size() ? file.Position() : text.size());
  return text;
}

}  // namespace tolgar
