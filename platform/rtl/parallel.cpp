#include "platform/rtl/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace rtl {
namespace {

thread_local bool t_in_band = false;
thread_local int32_t t_thread_index = 0;

// One job at a time: the bands of the current RunBands call.
struct Job {
  BandBody body = nullptr;
  void* context = nullptr;
  int32_t count = 0;
  int32_t bands = 0;
  std::atomic<int32_t> next{0};  // the next band to take
  std::exception_ptr error;
};

class Pool {
 public:
  ~Pool() { Resize(1); }

  void Resize(int32_t count) {
    count = std::max(count, 1);
    if (count == threads_) return;
    Stop();
    threads_ = count;
    // A new thread waits for the next job: the jobs before it are no work of its own.
    for (int32_t i = 1; i < count; ++i) {
      workers_.emplace_back([this, i, seen = generation_] {
        t_thread_index = i;
        Work(seen);
      });
    }
  }

  int32_t threads() const { return threads_; }

  void Run(int32_t count, int32_t min_band, int32_t bands_per_thread, BandBody body,
           void* context) {
    const int64_t most = int64_t(threads_) * std::max(bands_per_thread, 1);
    const int32_t bands =
        int32_t(std::min<int64_t>(most, std::max<int32_t>(1, count / std::max(min_band, 1))));
    if (bands <= 1 || threads_ == 1 || t_in_band) {
      if (count > 0) body(context, 0, count);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_.body = body;
      job_.context = context;
      job_.count = count;
      job_.bands = bands;
      job_.next = 0;
      job_.error = nullptr;
      open_ = true;
      ++generation_;
    }
    wake_.notify_all();
    TakeBands();
    // Every band is taken: a thread that wakes only now has nothing to do and stays out, so a
    // busy machine that is slow to run a woken thread does not hold the frame up. Those that
    // joined may still be working on their last band.
    std::unique_lock<std::mutex> lock(mutex_);
    open_ = false;
    done_.wait(lock, [this] { return working_ == 0; });
    if (job_.error) std::rethrow_exception(job_.error);
  }

 private:
  void TakeBands() {
    t_in_band = true;
    for (int32_t band; (band = job_.next.fetch_add(1)) < job_.bands;) {
      const int32_t begin = int32_t(int64_t(job_.count) * band / job_.bands);
      const int32_t end = int32_t(int64_t(job_.count) * (band + 1) / job_.bands);
      try {
        job_.body(job_.context, begin, end);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!job_.error) job_.error = std::current_exception();
      }
    }
    t_in_band = false;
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
  Job job_;
  uint64_t generation_ = 0;
  bool open_ = false;    // the current job still takes helpers
  int32_t working_ = 0;  // helpers that joined the current job and have not left it
  int32_t threads_ = 1;
  bool stopping_ = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

void SetThreadCount(int32_t count) {
  ThePool().Resize(count);
}

int32_t ThreadCount() {
  return ThePool().threads();
}

int32_t UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return int32_t(std::max(1u, std::thread::hardware_concurrency()));
}

int32_t ThisThreadIndex() {
  return t_thread_index;
}

void RunBands(int32_t count, int32_t min_band, int32_t bands_per_thread, BandBody body,
              void* context) {
  ThePool().Run(count, min_band, bands_per_thread, body, context);
}

}  // namespace rtl
