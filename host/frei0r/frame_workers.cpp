#include "host/frei0r/frame_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace host::frei0r {
namespace {

// A band is at least this many pixels (1 MB): below it, waking a thread costs more than the work.
constexpr size_t kPixelsPerBand = size_t(1) << 18;

class Workers {
 public:
  ~Workers() { Resize(1); }

  void Resize(int count) {
    count = std::max(count, 1);
    if (count == threads_) return;
    Stop();
    threads_ = count;
    // A new thread waits for the next job: the ones handed out before it are not its own.
    for (int i = 1; i < count; ++i)
      workers_.emplace_back([this, seen = generation_] { Work(seen); });
  }

  void Run(size_t count, PixelBandBody body, void* context) {
    const size_t bands = std::min(size_t(threads_), std::max<size_t>(1, count / kPixelsPerBand));
    if (bands <= 1) {
      if (count > 0) body(context, 0, count);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      body_ = body;
      context_ = context;
      count_ = count;
      bands_ = bands;
      next_ = 0;
      open_ = true;
      ++generation_;
    }
    wake_.notify_all();
    TakeBands();
    // Every band is taken: a thread woken only now stays out, so that one the machine is slow
    // to run does not hold the frame up; those that joined may still be on their last band.
    std::unique_lock<std::mutex> lock(mutex_);
    open_ = false;
    done_.wait(lock, [this] { return working_ == 0; });
  }

 private:
  void TakeBands() {
    for (size_t band; (band = next_.fetch_add(1)) < bands_;) {
      body_(context_, count_ * band / bands_, count_ * (band + 1) / bands_);
    }
  }

  void Work(uint64_t seen) {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        if (!open_) continue;  // the job is done already
        ++working_;
      }
      TakeBands();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --working_;
      }
      done_.notify_one();
    }
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    stopping_ = false;
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> workers_;
  PixelBandBody body_ = nullptr;
  void* context_ = nullptr;
  size_t count_ = 0, bands_ = 0;
  std::atomic<size_t> next_{0};
  bool open_ = false;   // the current job still takes helpers
  size_t working_ = 0;  // helpers that joined the current job and have not left it
  uint64_t generation_ = 0;
  int threads_ = 1;
  bool stopping_ = false;
};

Workers& TheWorkers() {
  static Workers workers;
  return workers;
}

}  // namespace

void SetFrameThreads(int count) {
  TheWorkers().Resize(count);
}

void RunPixelBands(size_t count, PixelBandBody body, void* context) {
  TheWorkers().Run(count, body, context);
}

}  // namespace host::frei0r
