// A progress bar on stderr, drawn only when stderr is a terminal and not silenced: the share
// done, the frames done of all, how many a second, and the time left at that pace.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace host {

class Progress {
 public:
  // `enabled` false (--quiet) draws nothing; so does a stderr that is not a terminal.
  Progress(bool enabled, std::string label, int64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Advance(int64_t steps = 1);
  // Clears the bar, so that a message that follows stands on a line of its own.
  void Finish();

  // The bar's text after `done` of `total` frames in `seconds`: "label [###...]  40% 12/30,
  // 24.0 frames/s, 0:01 left"; the pace shows once there is one to tell.
  static std::string Line(const std::string& label, int64_t done, int64_t total, double seconds);

 private:
  void Draw(bool force);

  bool shown_;
  std::string label_;
  int64_t total_;
  int64_t done_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace host
