/*
 * Draws a bar that overwrites its own terminal line. The constructor draws it at zero, Advance
 * counts steps and redraws, and Finish, which the destructor also calls, erases it. Once shown_ is
 * false, Draw and Finish do nothing, so a second Finish is harmless.
 */
#include "host/lib/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

Progress::Progress(bool enabled, std::string label, int64_t total)
    : shown_(enabled && isatty(STDERR_FILENO)),
      label_(std::move(label)),
      total_(std::max<int64_t>(total, 1)),
      started_(std::chrono::steady_clock::now()) {
  Draw(true);
}

Progress::~Progress() {
  Finish();
}

// Steps beyond the total are capped. Reaching the total forces a draw, since the 80 ms limit in
// Draw could otherwise leave the bar short of 100%.
void Progress::Advance(int64_t steps) {
  done_ = std::min(done_ + steps, total_);
  Draw(done_ == total_);
}

void Progress::Finish() {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shown_ = false;
}

std::string Progress::Line(const std::string& label, int64_t done, int64_t total, double seconds) {
  constexpr int kWidth = 30;
  total = std::max<int64_t>(total, 1);
  done = std::clamp<int64_t>(done, 0, total);
  const int filled = int(done * kWidth / total);
  std::string bar(size_t(filled), '#');
  bar.append(size_t(kWidth - filled), '.');
  char text[160];
  std::snprintf(text, sizeof text, " [%s] %3d%% %lld/%lld", bar.c_str(), int(done * 100 / total),
                static_cast<long long>(done), static_cast<long long>(total));
  std::string line = label + text;
  if (done > 0 && seconds > 0) {
    // With 10 of 1000 done in 1 second the rate is 10.0, and the 990 left take 99 seconds, shown
    // as 1:39.
    const double rate = double(done) / seconds;
    const long long left = std::llround(double(total - done) / rate);
    std::snprintf(text, sizeof text, ", %.1f frames/s, %lld:%02lld left", rate, left / 60,
                  left % 60);
    line += text;
  }
  return line;
}

void Progress::Draw(bool force) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - last_draw_ < std::chrono::milliseconds(80)) return;
  last_draw_ = now;
  const double seconds = std::chrono::duration<double>(now - started_).count();
  std::fprintf(stderr, "\r\033[K%s", Line(label_, done_, total_, seconds).c_str());
  std::fflush(stderr);
}

}  // namespace host
