#include "host/lib/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace host {

Progress::Progress(bool enabled, std::string label, int64_t total)
    : shown_(enabled && isatty(STDERR_FILENO)),
      label_(std::move(label)),
      total_(std::max<int64_t>(total, 1)) {
  Draw(true);
}

Progress::~Progress() {
  Finish();
}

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

void Progress::Draw(bool force) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - last_draw_ < std::chrono::milliseconds(80)) return;
  last_draw_ = now;
  constexpr int kWidth = 30;
  const int filled = int(done_ * kWidth / total_);
  std::string bar(size_t(filled), '#');
  bar.append(size_t(kWidth - filled), '.');
  std::fprintf(stderr, "\r\033[K%s [%s] %3d%% %lld/%lld", label_.c_str(), bar.c_str(),
               int(done_ * 100 / total_), static_cast<long long>(done_),
               static_cast<long long>(total_));
  std::fflush(stderr);
}

}  // namespace host
