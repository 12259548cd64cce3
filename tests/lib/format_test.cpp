/*
 * Checks how counts, byte sizes and durations become text, under fixed and regional settings. The
 * fixture installs a known set of separators before each test, a test may install another, and the
 * formatting functions then read the global settings. Most tests are tables of cases run through a
 * shared helper, which prints the inputs of a case that fails.
 */
#include "lib/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/platform.h"

namespace tolgar {
namespace {

constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

// The defaults describe a plain setting, so a test names only the fields it varies; the arguments
// are positional, so reaching a later one means spelling out those before it.
platform::RegionalInfo Regional(const char* decimal, const char* thousands, const char* grouping,
                                const char* negativeSign = "-", int negativeFormat = 1, int leadingZero = 1,
                                const char* list = ";", const char* time = ":") {
  return {.decimalSeparator = decimal,
          .thousandsSeparator = thousands,
          .grouping = grouping,
          .negativeSign = negativeSign,
          .negativeFormat = negativeFormat,
          .leadingZero = leadingZero,
          .listSeparator = list,
          .timeSeparator = time};
}

// Installs known regional settings for each test, so nothing depends on the
// locale of the machine, and puts the real ones back afterwards.
class FormatTest : public testing::Test {
 protected:
  void SetUp() override {
    // The save has to come before the install, or TearDown would put the test's own settings back.
    saved_ = formatSettings;
    Install(Regional(".", ",", "3;0"));
  }
  void TearDown() override { formatSettings = saved_; }
  void Install(const platform::RegionalInfo& info) { InstallRegionalSettings(info); }

 private:
  FormatSettings saved_;
};

// The value is a whole number scaled by ten to the count of fraction digits: 1234567 with 2 digits
// reads 12,345.67. A negative count gives the same scale but drops trailing zeros, so 1500 with -2
// reads 15.
struct CountCase {
  int64_t value;
  int32_t fractionDigits;
  bool regional;
  const char* text;
};

void ExpectCounts(std::initializer_list<CountCase> cases) {
  for (const CountCase& c : cases)
    EXPECT_EQ(FormatCount(c.value, c.fractionDigits, c.regional), c.text)
        << c.value << " F=" << c.fractionDigits << (c.regional ? " regional" : " fixed");
}

TEST_F(FormatTest, CountWithGroupsOfThree) {
  ExpectCounts({
      {0, 0, true, "0"},
      {999, 0, true, "999"},
      {1000, 0, true, "1,000"},
      {1234567, 0, true, "1,234,567"},
      {131072, 0, true, "131,072"},
      {kMax64 - 1, 0, true, "9,223,372,036,854,775,806"},
      {-1234, 0, false, "-1,234"},
      // Exactly F fraction digits, zeros kept.
      {1234567, 2, true, "12,345.67"},
      {100, 2, true, "1.00"},
      {5, 3, true, "0.005"},
      // At most |F| fraction digits.
      {1536, -2, true, "15.36"},
      {1500, -2, true, "15"},
      {1510, -2, true, "15.1"},
      {123456, -1, true, "12,345.6"},
      {5, -2, true, "0.05"},
      {0, -2, true, "0"},
  });
}

// The two extreme values give a message instead of a number, whatever the digits or settings;
// their nearest neighbours, kMax64 - 1 and kMin64 + 1, are still written out.
TEST_F(FormatTest, CountAtTheEndsOfTheRange) {
  ExpectCounts({
      {kMax64, 0, true, "Out of 64-bit range"},
      {kMin64, 0, false, "Out of 64-bit range"},
      {kMin64, -2, true, "Out of 64-bit range"},
      {kMin64 + 1, 0, false, "-9,223,372,036,854,775,807"},
  });
}

TEST_F(FormatTest, GroupSizeZeroWritesNoSeparators) {
  Install(Regional(",", ".", "0"));
  ExpectCounts({
      {1000, 0, true, "1000"},
      {1234567, 0, true, "1234567"},
      {1536, -2, true, "15,36"},
      // The fixed settings ignore the regional separators.
      {32768, 0, false, "32,768"},
      {1536, -2, false, "15.36"},
  });
}

TEST_F(FormatTest, GroupSizeIsTheFirstPartOfTheGroupingText) {
  struct Case {
    const char* grouping;
    int32_t size;
  };
  // Only the text before the first semicolon counts, so "3;2;0" gives 3 and "2;3" gives 2. A first
  // part that is empty or not a number gives 3, while an explicit 0 stays 0 and turns grouping
  // off.
  const Case cases[] = {
      {"3;0", 3},
      {"3;2;0", 3},
      {"0", 0},
      {"4", 4},
      {"2;3", 2},
      {"x;0", 3},
      {"", 3},
      {";3", 3},
      {"3a", 3},
  };
  // Builds the settings directly rather than installing them, so the set from SetUp stays in
  // force.
  for (const Case& c : cases) EXPECT_EQ(FormatSettings(Regional(".", ",", c.grouping)).groupSize, c.size) << c.grouping;

  Install(Regional(".", "'", "2;0"));
  // Groups are counted from the right, which leaves the single digit 1 in front.
  EXPECT_EQ(FormatCount(1234567, 0, true), "1'23'45'67");
}

// The negative sign keeps four characters and the other texts three; longer ones are cut without
// an error.
TEST_F(FormatTest, StoredTextsAreCutToTheirLength) {
  FormatSettings s(Regional("abcd", "wxyz", "3", "minus", 1, 1, "; and", "::::"));
  EXPECT_EQ(s.decimalSeparator.View(), "abc");
  EXPECT_EQ(s.thousandsSeparator.View(), "wxy");
  EXPECT_EQ(s.negativeSign.View(), "minu");
  EXPECT_EQ(s.listSeparator.View(), "; a");
  EXPECT_EQ(s.timeSeparator.View(), ":::");
}

TEST_F(FormatTest, RegionalNegativeFormats) {
  struct Case {
    int32_t format;
    const char* text;
  };
  // The tilde stands out from the default minus, showing that the sign comes from the settings.
  // Format 0 uses brackets and no sign at all, and 7, outside the range 0 to 4, is written like
  // format 1.
  const Case cases[] = {
      {0, "(1,234)"},
      {1, "~1,234"},
      {2, "~ 1,234"},
      {3, "1,234~"},
      {4, "1,234 ~"},
      {7, "~1,234"},
  };
  for (const Case& c : cases) {
    Install(Regional(".", ",", "3", "~", c.format));
    EXPECT_EQ(FormatCount(-1234, 0, true), c.text) << "format " << c.format;
    // The fixed form must not change with the installed negative format.
    EXPECT_EQ(FormatCount(-1234, 0, false), "-1,234") << "format " << c.format;
  }
}

TEST_F(FormatTest, LeadingZeroBeforeABareFraction) {
  // A leadingZero of 2 drops the zero before a bare fraction, but only in regional output; 105
  // keeps its 1 because that digit is part of the value.
  Install(Regional(".", ",", "3", "-", 1, 2));
  ExpectCounts({
      {5, -2, true, ".05"},
      {5, -2, false, "0.05"},
      {105, -2, true, "1.05"},
  });
  Install(Regional(".", ",", "3", "-", 1, 1));
  ExpectCounts({{5, -2, true, "0.05"}});
}

TEST_F(FormatTest, BytesPickTheFirstRowTheCountIsBelow) {
  struct Case {
    int64_t bytes;
    const char* text;
  };
  // Units step by 1024 and results show about three significant digits, cut rather than rounded:
  // 10239 / 1024 is 9.999 and reads 9.99 KB, and 102399 / 1024 reads 99.9 KB. Just below the next
  // unit the whole part grows to four digits, as in 1,023 KB.
  const Case cases[] = {
      {0, "0 B"},
      {512, "512 B"},
      {1023, "1,023 B"},
      {1024, "1 KB"},
      {1536, "1.5 KB"},
      {10239, "9.99 KB"},
      {10240, "10 KB"},
      {102399, "99.9 KB"},
      {102400, "100 KB"},
      {1048575, "1,023 KB"},
      {1048576, "1 MB"},
      {83886080, "80 MB"},
      {1073741823, "1,023 MB"},
      {1073741824, "1 GB"},
      {int64_t{10} << 30, "10 GB"},
      {int64_t{1} << 40, "1 TB"},
      {int64_t{3} << 50, "3 PB"},
      {(int64_t{1} << 60) - 1, "1,023 PB"},
      {int64_t{1} << 60, "1 EB"},
      {kMax64, "7.99 EB"},
      {-5, "-5 B"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatBytes(c.bytes), c.text) << c.bytes;
}

// Positive decimals are written in full, negative ones are an upper limit with trailing zeros
// dropped, and 0 leaves the fraction out.
struct DurationCase {
  int64_t ms;
  int style;
  int8_t decimals;
  bool pad;
  const char* text;
};

void ExpectDurations(std::initializer_list<DurationCase> cases) {
  for (const DurationCase& c : cases)
    EXPECT_EQ(FormatDuration(c.ms, c.style, c.decimals, c.pad), c.text)
        << c.ms << " ms, style " << c.style << ", D=" << int{c.decimals} << (c.pad ? ", pad" : "");
}

TEST_F(FormatTest, DurationInSecondsBecomesMinutesAtOneMinute) {
  ExpectDurations({
      {0, kDurationSeconds, 3, false, "0.000"},
      {1234, kDurationSeconds, 3, false, "1.234"},
      {59999, kDurationSeconds, 3, false, "59.999"},
      {60000, kDurationSeconds, 3, false, "1:00.000"},
      {75000, kDurationSeconds, 3, false, "1:15.000"},
      {3725004, kDurationSeconds, 3, false, "1:02:05.004"},
      {-1234, kDurationSeconds, 3, false, "-1.234"},
      {-75000, kDurationSeconds, 3, false, "-1:15.000"},
  });
}

// 90061001 ms is 86400 + 3600 + 60 + 1 seconds and 1 ms, so every field holds a 1 and a misplaced
// one would show. The list separator follows the day count, with the plural from 2 days on.
TEST_F(FormatTest, DurationWithDaysSplitOff) {
  ExpectDurations({
      {2500, kDurationDays, 3, false, "0:00:02.500"},
      {86399999, kDurationDays, 3, false, "23:59:59.999"},
      {86400000, kDurationDays, 3, false, "1 day;0:00:00.000"},
      {90061001, kDurationDays, 3, false, "1 day;1:01:01.001"},
      {172800000, kDurationDays, 3, false, "2 days;0:00:00.000"},
      {-90061001, kDurationDays, 3, false, "-1 day;1:01:01.001"},
      // Only style 0 splits days off.
      {90061001, kDurationHours, 3, false, "25:01:01.001"},
  });
}

// Hours are not limited to two digits: 360000000 ms gives 100:00:00. Padding fills on the left to
// the width of 00:00:00, so 1:05 gets four blanks and 10:00:00 none.
TEST_F(FormatTest, DurationHourStylesAndPadding) {
  ExpectDurations({
      {3725004, kDurationTwoDigitHours, 0, false, "01:02:05"},
      {3725004, kDurationHours, 0, false, "1:02:05"},
      {3725004, kDurationOptionalHours, 0, false, "1:02:05"},
      {65000, kDurationOptionalHours, 0, false, "1:05"},
      {605000, kDurationOptionalHours, 0, false, "10:05"},
      {2500, kDurationTwoDigitHours, 0, false, "00:00:02"},
      {360000000, kDurationHours, 0, false, "100:00:00"},
      // Padding keeps the columns of the short forms.
      {2500, kDurationDays, 0, true, " 0:00:02"},
      {3725004, kDurationOptionalHours, 0, true, " 1:02:05"},
      {65000, kDurationOptionalHours, 0, true, "    1:05"},
      {36000000, kDurationOptionalHours, 0, true, "10:00:00"},
  });
}

// Digits beyond the limit are cut, never rounded: 1999 ms without decimals reads 1. With one
// decimal 1050 ms reads 1.0, and with -1 the zero goes together with its separator.
TEST_F(FormatTest, DurationDecimals) {
  ExpectDurations({
      {1250, kDurationSeconds, 1, false, "1.2"},
      {1050, kDurationSeconds, 1, false, "1.0"},
      {1050, kDurationSeconds, -1, false, "1"},
      {1250, kDurationSeconds, -1, false, "1.2"},
      {1234, kDurationSeconds, 2, false, "1.23"},
      {1005, kDurationSeconds, 2, false, "1.00"},
      {1200, kDurationSeconds, -2, false, "1.2"},
      {1230, kDurationSeconds, -3, false, "1.23"},
      {1000, kDurationSeconds, -3, false, "1"},
      {1999, kDurationSeconds, 0, false, "1"},
  });
}

TEST_F(FormatTest, DurationBeyondTheSplitShowsTheLargestClock) {
  // The first duration whose whole seconds reach 0xFFFFFFFF. One millisecond less still splits
  // normally, as 4294967294 seconds are 1193046 hours, 28 minutes and 14 seconds. From the limit
  // on, a fixed clock of 999:59:59 with 99 ms is shown, which two decimals cut to .09.
  constexpr int64_t kLimit = int64_t{1000} * 0xFFFFFFFF;
  ExpectDurations({
      {kLimit - 1, kDurationSeconds, 3, false, "1193046:28:14.999"},
      {kLimit, kDurationSeconds, 3, false, "999:59:59.099"},
      {kLimit, kDurationHours, 2, false, "999:59:59.09"},
      {kMin64, kDurationOptionalHours, 3, false, "-999:59:59.099"},
  });
}

TEST_F(FormatTest, DurationUsesTheRegionalSeparators) {
  // The time separator is a full stop and the decimal one a comma, so the expected text shows
  // which setting each place uses.
  Install(Regional(",", ".", "3", "-", 1, 1, ", ", "."));
  ExpectDurations({
      {90061001, kDurationDays, 3, false, "1 day, 1.01.01,001"},
      {1234, kDurationSeconds, 3, false, "1,234"},
  });
}

}  // namespace
}  // namespace tolgar
