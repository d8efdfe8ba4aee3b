// A progress bar on stderr, drawn only when stderr is a terminal and not silenced.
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

 private:
  void Draw(bool force);

  bool shown_;
  std::string label_;
  int64_t total_;
  int64_t done_ = 0;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace host
