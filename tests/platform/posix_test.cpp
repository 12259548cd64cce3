// What the system layer gives on POSIX systems.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "lib/format.h"
#include "platform/platform.h"

namespace tolgar {
namespace {

struct ResolveCase {
  const char* name;
  const char* expected;
};

TEST(PosixPathTest, OnlyNamesFromTheRootStayAsTheyAre) {
  const ResolveCase cases[] = {
      {"ECO.dat", "/opt/engine/ECO.dat"},
      {"books/ECO.dat", "/opt/engine/books/ECO.dat"},
      {"/tmp/some.dat", "/tmp/some.dat"},
      {"C:/x.dat", "/opt/engine/C:/x.dat"},
      {"", ""},
  };
  for (const ResolveCase& c : cases) EXPECT_EQ(platform::ResolvePath("/opt/engine/", c.name), c.expected) << c.name;
}

TEST(PosixPathTest, ProgramDirectoryHoldsTheRunningProgram) {
  const std::string& directory = platform::ProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.front(), '/');
  EXPECT_EQ(directory.back(), '/');
  EXPECT_TRUE(platform::IsRegularFile(directory + "tolgar_tests"));
}

TEST(PosixErrorTest, MissingFileIsCodeTwoInTheSystemsWords) {
  EXPECT_EQ(platform::OpenForReading("/nonexistent-dir/absent.dat"), platform::kNoFile);
  EXPECT_EQ(platform::LastError(), 2);
  EXPECT_EQ(platform::ErrorMessage(2), "No such file or directory");
}

// The hint must never cost a byte of what the block holds, whether or not a
// large page fits inside it, and the bytes beside the advised pages too.
TEST(PosixMemoryTest, AdvisingLargePagesKeepsTheBlocksBytes) {
  const size_t sizes[] = {size_t{6} << 20, size_t{4096} + 3};
  for (size_t size : sizes) {
    unsigned char* block = static_cast<unsigned char*>(std::calloc(size, 1));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(i % 251 + 1);
    platform::AdviseLargePages(block, size);
    size_t changed = 0;
    for (size_t i = 0; i < size; ++i) changed += block[i] != static_cast<unsigned char>(i % 251 + 1);
    std::free(block);
    EXPECT_EQ(changed, 0u) << size;
  }
}

// The engine usually runs in the C locale, which defines no grouping; the
// settings built from it still group counts the customary way.
TEST(PosixRegionalTest, TheCLocaleGroupsByThreeWithCommas) {
  const char* previous = std::getenv("LC_ALL");
  std::optional<std::string> saved;
  if (previous != nullptr) saved = previous;
  setenv("LC_ALL", "C", 1);
  platform::RegionalInfo info = platform::ReadRegionalInfo();
  if (saved)
    setenv("LC_ALL", saved->c_str(), 1);
  else
    unsetenv("LC_ALL");

  FormatSettings s(info);
  EXPECT_EQ(s.decimalSeparator.View(), ".");
  EXPECT_EQ(s.thousandsSeparator.View(), ",");
  EXPECT_EQ(s.groupSize, 3);
  EXPECT_EQ(s.timeSeparator.View(), ":");
  EXPECT_EQ(s.listSeparator.View(), ";");
  EXPECT_EQ(s.negativeSign.View(), "-");
  const FormatSettings saved_settings = formatSettings;
  InstallRegionalSettings(info);
  EXPECT_EQ(FormatCount(131072, 0, true), "131,072");
  EXPECT_EQ(FormatDuration(3725004, kDurationSeconds, 3, false), "1:02:05.004");
  formatSettings = saved_settings;
}

}  // namespace
}  // namespace tolgar

#endif  // _WIN32
