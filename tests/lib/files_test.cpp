/*
 * Checks path expansion, whole-file and bounded reads, the TFile object and the error record that
 * failed calls leave in the global files object. Tests that need real files write them into a
 * temporary directory owned by the fixture and read them back through the library.
 */
#include "lib/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "temp_dir.h"

namespace tolgar {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  // Binary mode keeps line ends as given, so byte counts and comparisons hold on every platform.
  // The stream is a temporary, so the file is flushed and closed before the path is returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Must stay declared before dir_, which is bound to this object's path while the fixture is
  // constructed.
  testing::TempDir temp_;
  const std::string& dir_ = temp_.Path();
};

// The system's own forms of absolute names are covered with the system layer.
TEST(ExpandPathTest, RelativeNamesGoBelowTheProgramDirectory) {
  const std::string& programDir = ProgramDirectory();
  ASSERT_FALSE(programDir.empty());
  EXPECT_EQ(programDir.back(), platform::kPathSeparator);
  const std::string below = std::string("books") + platform::kPathSeparator + "ECO.dat";
  EXPECT_EQ(ExpandPath("ECO.dat"), programDir + "ECO.dat");
  EXPECT_EQ(ExpandPath(below), programDir + below);
  EXPECT_EQ(ExpandPath(""), "");
}

TEST_F(FilesTest, ReadBlockReadsAShortFileWhole) {
  std::string path = Write("ten.bin", "0123456789");
  char buffer[32];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  // The limit is far above the buffer's 32 bytes; the call stays within the buffer only because
  // the file holds ten.
  ASSERT_TRUE(ReadBlock(path, buffer, 327680));
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  // The filler after the last byte read shows that nothing is appended, not even a terminating
  // zero.
  EXPECT_EQ(buffer[10], 'x');
}

TEST_F(FilesTest, ReadBlockStopsAtTheLimit) {
  std::string path = Write("long.bin", "0123456789");
  char buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  ASSERT_TRUE(ReadBlock(path, buffer, 4));
  EXPECT_EQ(std::string(buffer, 5), "0123x");
}

TEST_F(FilesTest, MissingFileGivesNameLineFeedMessageAndCode) {
  std::string path = dir_ + "absent.dat";
  char buffer[4];
  EXPECT_FALSE(ReadBlock(path, buffer, sizeof buffer));
  EXPECT_EQ(files.lastErrorCode, 2);
  const std::string& text = files.lastErrorText;
  // A search from position 0 that must match at 0 tests for a prefix: the path, then a line feed.
  ASSERT_EQ(text.rfind(path + "\n", 0), 0u) << text;
  const std::string tail = " (2)";
  // Guarantees at least one character between prefix and tail, so the subtraction below cannot
  // wrap around.
  ASSERT_GT(text.size(), path.size() + 1 + tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  std::string message = text.substr(path.size() + 1, text.size() - path.size() - 1 - tail.size());
  // The system's own words for code 2, on one line without blanks around them.
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
  EXPECT_NE(message.front(), ' ');
  EXPECT_NE(message.back(), ' ');
  EXPECT_NE(platform::ErrorMessage(2).find(message), std::string::npos) << message;
  EXPECT_EQ(ReadTextFile(path), "");
}

TEST_F(FilesTest, ReadTextFileKeepsEveryByte) {
  // The explicit length carries the text past its embedded zero; built from the pointer alone, it
  // would end after 23 characters.
  const std::string text = std::string("A00\tName\t1. e4\r\nB\tC\tD\r\n\0tail", 27);
  EXPECT_EQ(ReadTextFile(Write("names.txt", text)), text);
  EXPECT_EQ(ReadTextFile(Write("empty.txt", "")), "");
}

TEST_F(FilesTest, TFileReportsSizeAndPosition) {
  TFile file;
  ASSERT_TRUE(file.Open(Write("six.bin", "abcdef")));
  EXPECT_EQ(file.Size(), 6u);
  char buffer[4];
  EXPECT_TRUE(file.Read(buffer, 4));
  EXPECT_EQ(file.Position(), 4u);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.IsOpen());
}

TEST(TFileTest, CloseWithoutAFileFails) {
  // Cleared first, so the text compared below must come from this Close.
  files.lastErrorText.clear();
  TFile file;
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(files.lastErrorText, "File Is Closed");
}

TEST_F(FilesTest, FileExistsOnlyForFiles) {
  EXPECT_TRUE(FileExists(Write("here.txt", "x")));
  EXPECT_FALSE(FileExists(dir_ + "gone.txt"));
  EXPECT_FALSE(FileExists(dir_));
}

}  // namespace
}  // namespace tolgar
