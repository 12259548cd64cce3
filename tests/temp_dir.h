// A fresh directory for the files a test writes, removed with everything in
// it when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/platform.h"

namespace tolgar::testing {

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < kAttempts && path_.empty(); ++attempt) {
      std::filesystem::path candidate = base / ("tolgar_" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate.string() + platform::kPathSeparator;
    }
    if (path_.empty()) ADD_FAILURE() << "no temporary directory below " << base.string();
  }
  ~TempDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, ending in the path separator.
  const std::string& Path() const { return path_; }

 private:
  static constexpr int kAttempts = 16;
  std::string path_;
};

}  // namespace tolgar::testing
