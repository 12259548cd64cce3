// What the system layer gives on Windows (run under Wine in CI).
#ifdef _WIN32

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace tolgar {
namespace {

struct ResolveCase {
  const char* name;
  const char* expected;
};

TEST(WindowsPathTest, DrivesAndRootsFollowTheProgramDirectory) {
  const ResolveCase cases[] = {
      {"ECO.dat", "C:\\Engines\\Tolgar\\ECO.dat"},
      {"books\\ECO.dat", "C:\\Engines\\Tolgar\\books\\ECO.dat"},
      {"D:\\books\\ECO.dat", "D:\\books\\ECO.dat"},
      {"d:ECO.dat", "d:ECO.dat"},
      {"\\books\\ECO.dat", "C:\\books\\ECO.dat"},
      {"/books/ECO.dat", "C:/books/ECO.dat"},
      {"", ""},
  };
  for (const ResolveCase& c : cases)
    EXPECT_EQ(platform::ResolvePath("C:\\Engines\\Tolgar\\", c.name), c.expected) << c.name;
}

TEST(WindowsPathTest, ProgramDirectoryHoldsTheRunningProgram) {
  const std::string& directory = platform::ProgramDirectory();
  ASSERT_GE(directory.size(), 3u);
  EXPECT_EQ(directory[1], ':') << directory;
  EXPECT_EQ(directory.back(), '\\');
  EXPECT_TRUE(platform::IsRegularFile(directory + "tolgar_tests.exe")) << directory;
  EXPECT_FALSE(platform::IsRegularFile(directory));
}

TEST(WindowsErrorTest, MissingFileIsCodeTwoWithAMessage) {
  EXPECT_EQ(platform::OpenForReading("Z:\\nonexistent-dir\\absent.dat"), platform::kNoFile);
  // A missing directory is code 3 on Windows; a missing file in one that
  // exists is code 2.
  EXPECT_EQ(platform::LastError(), 3);
  EXPECT_EQ(platform::OpenForReading(platform::ProgramDirectory() + "absent.dat"), platform::kNoFile);
  EXPECT_EQ(platform::LastError(), 2);
  EXPECT_FALSE(platform::ErrorMessage(2).empty());
}

TEST(WindowsMemoryTest, SomeMemoryCanBeCommitted) {
  // Even a 32-bit process has a few hundred MB of address space left.
  constexpr uint64_t kSomeMegabytes = uint64_t{64} << 20;
  EXPECT_GT(platform::AvailableMemory(), kSomeMegabytes);
}

TEST(WindowsRegionalTest, TheUsersSettingsGiveUsableSeparators) {
  platform::RegionalInfo info = platform::ReadRegionalInfo();
  EXPECT_FALSE(info.decimalSeparator.empty());
  EXPECT_FALSE(info.negativeSign.empty());
  EXPECT_NE(info.decimalSeparator, info.thousandsSeparator);
}

}  // namespace
}  // namespace tolgar

#endif  // _WIN32
