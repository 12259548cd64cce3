/*
 * Draws a one-line display by returning to the start of the line and writing over the old text.
 * Update redraws at most once in 250 ms, and Clear erases what was drawn so that other text can
 * follow. Bytes of finished inputs are added to those of the current one.
 */
#include "build_progress.h"

namespace tolgar::tool {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
constexpr char kClearToLineEnd[] = "\033[K";

}  // namespace

BuildProgress::BuildProgress(std::FILE* out, bool shown, uint64_t totalBytes)
    : out_(out), shown_(shown), totalBytes_(totalBytes) {}

void BuildProgress::Update(uint64_t inputBytes, uint64_t games, uint32_t positions) {
  if (!shown_) return;
  Clock::time_point now = Clock::now();
  // last_ starts out equal to start_, so nothing is drawn in the first 250 ms and seconds is above
  // zero in the division below.
  if (now - last_ < kRedrawInterval) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double megabytes = static_cast<double>(bytesBefore_ + inputBytes) / kBytesPerMegabyte;
  std::fprintf(out_, "\r%.1f", megabytes);
  if (totalBytes_ != 0) std::fprintf(out_, " of %.1f", static_cast<double>(totalBytes_) / kBytesPerMegabyte);
  std::fprintf(out_,
               " MB, %llu games, %.0f games/s, %u positions%s",
               static_cast<unsigned long long>(games),
               static_cast<double>(games) / seconds,
               positions,
               kClearToLineEnd);
  std::fflush(out_);
  drawn_ = true;
}

void BuildProgress::Clear() {
  if (!drawn_) return;
  std::fprintf(out_, "\r%s", kClearToLineEnd);
  std::fflush(out_);
  drawn_ = false;
}

}  // namespace tolgar::tool
