// Counts, byte sizes and durations as the diagnostic messages show them, with
// the user's regional number and time settings or with fixed ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolgar {

namespace platform {
struct RegionalInfo;
}

// A text of at most N bytes stored in place; a longer text is cut to N. Kept
// in place so the settings need no construction and outlive every caller.
template <int32_t N>
struct ShortText {
  char bytes[N + 1] = {};

  constexpr ShortText() = default;
  constexpr ShortText(std::string_view text) { Assign(text); }

  constexpr void Assign(std::string_view text) {
    int32_t length = 0;
    for (; length < N && length < static_cast<int32_t>(text.size()) && text[length] != '\0'; ++length)
      bytes[length] = text[length];
    for (int32_t i = length; i <= N; ++i) bytes[i] = '\0';
  }
  std::string_view View() const { return std::string_view(bytes); }
};

constexpr int32_t kSeparatorLength = 3;
constexpr int32_t kNegativeSignLength = 4;
// The leading-zero setting value that asks for "0" before a bare fraction.
constexpr int32_t kLeadingZeroYes = 1;

// The regional settings, read once at start-up and read-only afterwards. The
// member defaults are those of a setting the system cannot supply.
struct FormatSettings {
  ShortText<kSeparatorLength> decimalSeparator{"."};
  ShortText<kSeparatorLength> thousandsSeparator{","};
  int32_t groupSize = 0;
  ShortText<kNegativeSignLength> negativeSign{"-"};
  int32_t negativeFormat = 1;
  int32_t leadingZero = 2;
  ShortText<kSeparatorLength> listSeparator{";"};
  ShortText<kSeparatorLength> timeSeparator{":"};

  FormatSettings() = default;
  explicit FormatSettings(const platform::RegionalInfo& info);
};

extern FormatSettings formatSettings;

// Replaces the regional settings with those built from info. Start-up does
// this with the user's settings; tests install known ones.
void InstallRegionalSettings(const platform::RegionalInfo& info);

// value / 10^|fractionDigits| with digit grouping. fractionDigits > 0 writes
// exactly that many fraction digits, < 0 at most that many (trailing zeros
// dropped). regional = false uses ".", "," and groups of 3.
std::string FormatCount(int64_t value, int32_t fractionDigits, bool regional);

// A byte count with a binary unit: "512 B", "1.5 KB", "80 MB".
std::string FormatBytes(int64_t bytes);

// Duration styles.
constexpr int kDurationDays = 0;           // hours shown, whole days split off
constexpr int kDurationTwoDigitHours = 1;  // hours always shown with two digits
constexpr int kDurationHours = 2;          // hours always shown
constexpr int kDurationOptionalHours = 3;  // hours shown only when not 0
constexpr int kDurationSeconds = 4;        // total seconds; style 3 from one minute on

// Milliseconds as clock-like text, always with the regional settings.
// |decimals| = 1, 2 or 3 fraction digits; pad lines columns up with blanks.
std::string FormatDuration(int64_t ms, int style, int8_t decimals, bool pad);

}  // namespace tolgar
