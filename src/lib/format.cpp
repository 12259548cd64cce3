/*
 * Turns counts, byte sizes and durations into text. A byte size is first scaled to a small whole
 * number and then goes through the count formatter, which places the decimal separator by cutting
 * the digit string, without floating point. A duration is split into clock parts that a chain of
 * append helpers writes from hours down to the fraction. Regional texts come from the shared
 * `formatSettings`, filled from the platform at start and replaced as a whole by
 * InstallRegionalSettings; counts can also ask for a fixed style that ignores it.
 */
#include "lib/format.h"

#include <charconv>
#include <iterator>
#include <limits>

#include "lib/math.h"
#include "lib/strings.h"
#include "platform/platform.h"

namespace tolgar {

FormatSettings formatSettings{platform::ReadRegionalInfo()};

namespace {

constexpr char kOutOfRangeText[] = "Out of 64-bit range";
constexpr int32_t kGroupSizeNotANumber = 3;

// Separators and group size in effect for one call.
struct NumberStyle {
  // Views, not copies: a style must not outlive the settings it was taken from.
  std::string_view decimalSeparator;
  std::string_view thousandsSeparator;
  int32_t groupSize;
};

constexpr NumberStyle kFixedStyle{".", ",", 3};

NumberStyle RegionalStyle() {
  return {formatSettings.decimalSeparator.View(), formatSettings.thousandsSeparator.View(), formatSettings.groupSize};
}

// The first ";"-separated part of the grouping text, e.g. 3 of "3;0".
int32_t FirstGroupSize(std::string_view grouping) {
  int32_t pos = 1;
  std::string part = ScanToChar(grouping, pos, ';');
  int32_t size = 0;
  const char* end = part.data() + part.size();
  auto [stop, error] = std::from_chars(part.data(), end, size);
  // The whole part must be a number: an empty part or one like "3x" falls back to 3, while a plain
  // "0" is kept and turns grouping off.
  if (part.empty() || error != std::errc() || stop != end) return kGroupSizeNotANumber;
  return size;
}

}  // namespace

FormatSettings::FormatSettings(const platform::RegionalInfo& info)
    : decimalSeparator(info.decimalSeparator),
      thousandsSeparator(info.thousandsSeparator),
      groupSize(FirstGroupSize(info.grouping)),
      negativeSign(info.negativeSign),
      negativeFormat(info.negativeFormat),
      leadingZero(info.leadingZero),
      listSeparator(info.listSeparator),
      timeSeparator(info.timeSeparator) {}

void InstallRegionalSettings(const platform::RegionalInfo& info) { formatSettings = FormatSettings(info); }

// ---- Counts ----

namespace {

// A separator goes in wherever the digits still to come fill whole groups: "1234567" by 3 gets one
// before the digits at 1 and 4, giving "1,234,567" in the fixed style. The test for a positive
// group size also keeps the remainder from dividing by zero.
std::string GroupDigits(std::string_view digits, const NumberStyle& style) {
  std::string text;
  int32_t count = static_cast<int32_t>(digits.size());
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0 && style.groupSize > 0 && (count - i) % style.groupSize == 0) text += style.thousandsSeparator;
    text += digits[static_cast<size_t>(i)];
  }
  return text;
}

// Takes the text without a sign. Format 0 shows parentheses and no sign at all; format 1 and
// unknown values put the sign directly in front.
std::string PlaceRegionalSign(const std::string& text) {
  std::string sign(formatSettings.negativeSign.View());
  switch (formatSettings.negativeFormat) {
    case 0:
      return "(" + text + ")";
    case 2:
      return sign + " " + text;
    case 3:
      return text + sign;
    case 4:
      return text + " " + sign;
    default:
      return sign + text;
  }
}

// The unsigned text of |value| / 10^places for fractionDigits = +places or
// -places (0 for a whole number).
std::string UnsignedCount(uint64_t magnitude, int32_t fractionDigits, bool regional) {
  NumberStyle style = regional ? RegionalStyle() : kFixedStyle;
  std::string digits = magnitude == 0 ? std::string() : std::to_string(magnitude);
  // Widened before the negation, so that even the smallest 32-bit value has a positive
  // counterpart.
  int64_t places = fractionDigits < 0 ? -static_cast<int64_t>(fractionDigits) : fractionDigits;
  int64_t count = static_cast<int64_t>(digits.size());
  std::string integerPart;
  std::string fraction;
  // With two places, 12345 is cut into "123" and "45". A number with too few digits has no integer
  // part and its fraction is filled with zeros on the left: 5 becomes "05", shown as 0.05.
  if (count > places) {
    integerPart = digits.substr(0, static_cast<size_t>(count - places));
    fraction = digits.substr(static_cast<size_t>(count - places));
  } else {
    fraction = std::string(static_cast<size_t>(places - count), '0') + digits;
  }
  std::string whole = integerPart.empty() ? "0" : GroupDigits(integerPart, style);
  if (fractionDigits == 0) return whole;
  // A positive digit count keeps every place, so 1500 with 2 gives 15.00. A negative one drops
  // trailing zeros, and the separator with them when nothing is left: 1500 with -2 gives 15. Only
  // the negative form heeds the regional leading-zero setting.
  if (fractionDigits > 0) return whole + std::string(style.decimalSeparator) + fraction;

  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (fraction.empty()) return whole;
  bool leadingZero = !regional || formatSettings.leadingZero == kLeadingZeroYes;
  if (integerPart.empty() && !leadingZero) whole.clear();
  return whole + std::string(style.decimalSeparator) + fraction;
}

}  // namespace

std::string FormatCount(int64_t value, int32_t fractionDigits, bool regional) {
  if (value == std::numeric_limits<int64_t>::min() || value == std::numeric_limits<int64_t>::max())
    return kOutOfRangeText;
  // Negated as an unsigned number, where wrapping is defined.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string text = UnsignedCount(magnitude, fractionDigits, regional);
  if (value >= 0) return text;
  return regional ? PlaceRegionalSign(text) : "-" + text;
}

// ---- Byte sizes ----

namespace {

constexpr int64_t kKilo = int64_t{1} << 10;
constexpr int64_t kMega = int64_t{1} << 20;
constexpr int64_t kGiga = int64_t{1} << 30;
constexpr int64_t kTera = int64_t{1} << 40;
constexpr int64_t kPeta = int64_t{1} << 50;
constexpr int64_t kExa = int64_t{1} << 60;

// One row: counts below `bound` are shown as (bytes / pre) * scale / unitSize
// with `fractionDigits`, then the unit. Three rows per unit keep three
// significant digits.
struct ByteRow {
  int64_t bound;
  int64_t pre;
  int64_t scale;
  int64_t unitSize;
  int32_t fractionDigits;
  const char* unit;
};

// The rows must stay in ascending order of bound, as FormatBytes takes the first one whose bound
// lies above the count. For example, 1536 bytes stop at the second row: 1536 * 100 / 1024 is 150,
// and two places with trailing zeros dropped give 1.5 KB.
constexpr ByteRow kByteRows[] = {
    {kKilo, 1, 1, 1, 0, "B"},
    {10 * kKilo, 1, 100, kKilo, -2, "KB"},
    {100 * kKilo, 1, 10, kKilo, -1, "KB"},
    {kMega, 1, 1, kKilo, 0, "KB"},
    {10 * kMega, 1, 100, kMega, -2, "MB"},
    {100 * kMega, 1, 10, kMega, -1, "MB"},
    {kGiga, 1, 1, kMega, 0, "MB"},
    {10 * kGiga, 1, 100, kGiga, -2, "GB"},
    {100 * kGiga, 1, 10, kGiga, -1, "GB"},
    {kTera, 1, 1, kGiga, 0, "GB"},
    {10 * kTera, 1, 100, kTera, -2, "TB"},
    {100 * kTera, 1, 10, kTera, -1, "TB"},
    {kPeta, 1, 1, kTera, 0, "TB"},
    {10 * kPeta, 1, 100, kPeta, -2, "PB"},
    {100 * kPeta, 1, 10, kPeta, -1, "PB"},
    {kExa, 1, 1, kPeta, 0, "PB"},
    // Everything larger; the first division keeps the product within 64 bits.
    {std::numeric_limits<int64_t>::max(), 128, 100, int64_t{1} << 53, -2, "EB"},
};

}  // namespace

// Divisions cut off rather than round, so one byte below a megabyte is still 1023 KB and never
// reaches the next unit early. A negative count lies below the first bound and is shown in plain
// bytes. The largest 64-bit value equals the last bound, so the loop also needs its check for the
// last row.
std::string FormatBytes(int64_t bytes) {
  const ByteRow* row = &kByteRows[0];
  while (bytes >= row->bound && row + 1 != std::end(kByteRows)) ++row;
  int64_t shown = bytes / row->pre * row->scale / row->unitSize;
  return FormatCount(shown, row->fractionDigits, true) + " " + row->unit;
}

// ---- Durations ----

namespace {

constexpr uint64_t kMsPerSecond = 1000;
constexpr uint32_t kSecondsPerHour = 3600;
constexpr uint8_t kSecondsPerMinute = 60;
constexpr uint64_t kMsPerMinute = 60000;
constexpr uint64_t kMsPerDay = 86400000;
constexpr uint32_t kHoursPerDay = 24;
// From here the whole seconds no longer fit the 32-bit split, and the
// largest clock stands in for the time.
constexpr uint64_t kSplitLimit = kMsPerSecond * 0xFFFFFFFFull;
constexpr char kDayText[] = " day";

struct ClockParts {
  uint32_t hours;
  uint32_t minutes;
  uint32_t seconds;
  uint32_t millis;
};

// Each division passes its remainder or quotient on: 3725042 ms give 3725 s and 42 ms, then 1 hour
// and 125 s, then 2 minutes and 5 s.
ClockParts SplitDuration(uint64_t ms) {
  constexpr ClockParts kLargestClock{999, 59, 59, 99};
  if (ms >= kSplitLimit) return kLargestClock;
  uint32_t totalSeconds, millis, hours, secondsInHour;
  DivModQwordByDword(ms, kMsPerSecond, totalSeconds, millis);
  DivModQwordByDword(totalSeconds, kSecondsPerHour, hours, secondsInHour);
  uint8_t minutes, seconds;
  // The remainder of an hour is at most 3599, so it fits 16 bits and its minutes fit a byte.
  DivModWordByByte(static_cast<uint16_t>(secondsInHour), kSecondsPerMinute, minutes, seconds);
  return {hours, minutes, seconds, millis};
}

std::string Digits(uint64_t value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

void AppendHours(std::string& text, uint32_t hours, int style, bool pad, std::string_view separator) {
  if (style == kDurationSeconds) return;
  if (style == kDurationOptionalHours && hours == 0) {
    // Three blanks take the place of two hour digits and a one-character separator, so padded
    // times line up.
    if (pad) text += "   ";
    return;
  }
  if (hours <= 9 && style != kDurationTwoDigitHours) {
    if (pad) text += ' ';
    text += Digits(hours, 1);
  } else {
    text += Digits(hours, 2);  // three and more digits come out whole
  }
  text += separator;
}

void AppendMinutes(std::string& text, const ClockParts& parts, int style, bool pad, std::string_view separator) {
  if (style == kDurationSeconds) return;
  // Minutes need two digits once hours stand before them, as in 1:05:00. The comparison relies on
  // the numeric order of the style constants.
  if (parts.minutes >= 10 || parts.hours != 0 || style < kDurationOptionalHours) {
    text += Digits(parts.minutes, 2);
  } else {
    if (pad) text += ' ';
    text += Digits(parts.minutes, 1);
  }
  text += separator;
}

void AppendSeconds(std::string& text, const ClockParts& parts, int style) {
  if (style == kDurationSeconds) {
    // FormatDuration leaves this style from one minute on, so the total it asks for stays below
    // 60.
    uint64_t total = uint64_t{parts.hours} * kSecondsPerHour + parts.minutes * kSecondsPerMinute + parts.seconds;
    text += std::to_string(total);
  } else {
    text += Digits(parts.seconds, 2);
  }
}

// The sign of `decimals` works as in the counts: negative drops trailing zeros, and the separator
// if no digit remains. Digits are cut, not rounded: 250 ms give .250 for 3, .25 for -3 and .2 for
// 1. Zero places, or more than three, add nothing.
void AppendFraction(std::string& text, uint32_t millis, int8_t decimals) {
  std::string_view separator = formatSettings.decimalSeparator.View();
  int places = decimals < 0 ? -decimals : decimals;
  if (places == 1) {
    uint32_t tenths = millis / 100;
    if (decimals > 0 || tenths != 0) text += std::string(separator) + Digits(tenths, 1);
    return;
  }
  if (places != 2 && places != 3) return;
  std::string digits = places == 2 ? Digits(millis / 10, 2) : Digits(millis, 3);
  if (decimals < 0) {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) return;
  }
  text += std::string(separator) + digits;
}

}  // namespace

std::string FormatDuration(int64_t ms, int style, int8_t decimals, bool pad) {
  std::string text = ms < 0 ? "-" : "";
  uint64_t magnitude = ms < 0 ? 0 - static_cast<uint64_t>(ms) : static_cast<uint64_t>(ms);
  ClockParts parts = SplitDuration(magnitude);
  std::string_view separator = formatSettings.timeSeparator.View();
  // Must come before the append helpers, which all read the style: 75000 ms asked for in seconds
  // come out as 1:15.
  if (style == kDurationSeconds && magnitude >= kMsPerMinute) style = kDurationOptionalHours;
  if (style == kDurationDays && magnitude >= kMsPerDay) {
    uint64_t days = magnitude / kMsPerDay;
    text += std::to_string(days) + kDayText + (days > 1 ? "s" : "");
    text += formatSettings.listSeparator.View();
    // The whole days are already written, so only the hours beyond them remain: 90000000 ms are 1
    // day and 1 hour, not 25 hours.
    parts.hours %= kHoursPerDay;
  }
  AppendHours(text, parts.hours, style, pad, separator);
  AppendMinutes(text, parts, style, pad, separator);
  AppendSeconds(text, parts, style);
  AppendFraction(text, parts.millis, decimals);
  if (decimals < 0 && !pad) TrimBlanksInPlace(text);
  return text;
}

}  // namespace tolgar
