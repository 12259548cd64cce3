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
