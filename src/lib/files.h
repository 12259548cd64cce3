// File access for the engine: the program directory, full paths from option
// texts, and whole-file reads. The engine only ever reads files.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tolgar {

// The last failure of a file operation, process-wide. Failures are recorded
// here rather than raised, so callers decide whether to show them.
struct Files {
  int32_t lastErrorCode = 0;
  // The file name, a line feed, the system's message, a blank and "(code)".
  std::string lastErrorText;
};

extern Files files;

// A thin reading handle over an operating-system file.
class TFile {
 public:
  TFile() = default;
  ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // Closes a file still open, then opens `name` for sequential reading.
  // False (with the last file error set) when the file cannot be opened.
  bool Open(const std::string& name);
  // Reads up to `count` bytes. A read error is recorded but reported as
  // success: the caller carries on with what the buffer holds.
  bool Read(void* buffer, uint64_t count);
  // False with the text "File Is Closed" when no file is open.
  bool Close();

  bool IsOpen() const { return handle_ != platform::kNoFile; }
  uint64_t Size() const { return size_; }
  uint64_t Position() const { return position_; }

 private:
  platform::FileHandle handle_ = platform::kNoFile;
  std::string fileName_;
  uint64_t position_ = 0;
  uint64_t size_ = 0;
};

// The directory of the running executable, ending in the path separator.
const std::string& ProgramDirectory();

// A relative name is taken relative to the program directory; an absolute
// path stays as it is; an empty name stays empty.
std::string ExpandPath(const std::string& name);

bool FileExists(const std::string& name);

// Reads the first min(file size, limit) bytes into `buffer`. False exactly
// when the file cannot be opened.
bool ReadBlock(const std::string& name, void* buffer, uint64_t limit);

// The whole file, byte for byte; empty when it cannot be opened.
std::string ReadTextFile(const std::string& name);

}  // namespace tolgar
