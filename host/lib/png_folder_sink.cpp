// Frames as lossless PNG files in a folder: 0000.png, 0001.png, ... and final.png.
//
// Compressing a frame costs many times what rendering it does, so frames are compressed on a
// pool of threads of our own while the run goes on. Each frame is copied into a slot of a ring;
// the pool encodes slots in the order they were filled, and this thread writes the finished
// files in frame order, so the folder fills as it would one frame after another and every file
// holds exactly the bytes a single-threaded writer would have made.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "host/lib/frame_sink.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/memory_budget.h"
#include "host/lib/output_file.h"

namespace host {
namespace {

// Frames held in the ring at once stay within this many bytes, and within a quarter of what the
// process can still have (at least one frame is held).
constexpr int64_t kRingBytes = int64_t(512) << 20;

// How many threads compress, and how many frames wait or are being compressed at once.
struct PoolSize {
  int threads;
  size_t slots;
};

PoolSize PoolFor(int32_t width, int32_t height, int32_t wanted_threads) {
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  const int threads = wanted_threads > 0 ? wanted_threads : cores;
  const size_t frame_bytes = std::max<size_t>(1, size_t(width) * size_t(height) * 4);
  // One slot more than threads lets this thread fill a slot while every thread is busy.
  const int64_t ring = std::min(kRingBytes, AvailableMemory() / 4);
  const size_t slots =
      std::clamp<size_t>(size_t(std::max<int64_t>(ring, 0)) / frame_bytes, 1, size_t(threads) + 1);
  return {int(std::min<size_t>(size_t(threads), slots)), slots};
}

class PngFolderSink : public FrameSink {
 public:
  PngFolderSink(std::string folder, const SinkOptions& options)
      : folder_(std::move(folder)), final_png_(options.final_png) {
    std::error_code error;
    created_ = !std::filesystem::exists(folder_, error);
    std::filesystem::create_directories(folder_, error);
    if (error || !std::filesystem::is_directory(folder_)) {
      throw HostError("cannot write into " + folder_ + ": " +
                      (error ? error.message() : std::string("not a folder")));
    }
    const PoolSize pool = PoolFor(options.width, options.height, options.png_threads);
    slots_.resize(pool.slots);
    for (int i = 0; i < pool.threads; ++i) workers_.emplace_back([this] { Work(); });
  }

  // A run that fails takes back the frames it wrote, so the folder never holds half a run
  // that looks like a whole one.
  ~PngFolderSink() override {
    StopWorkers();
    if (committed_) return;
    for (const std::string& file : written_) std::remove(file.c_str());
    std::error_code error;
    if (created_) std::filesystem::remove(folder_, error);  // only when it is empty
  }

  void WriteFrame(const Picture& stage) override {
    char name[32];
    std::snprintf(name, sizeof name, "%04d.png", count_++);
    Queue(name, stage);
  }

  void WriteFinal(const Picture& stage) override {
    if (final_png_) {
      Queue("final.png", stage);
    } else {
      WriteFrame(stage);
    }
  }

  void Commit() override {
    while (oldest_ < next_) WriteOldest();
    committed_ = true;
  }

  std::string Description() const override {
    return std::to_string(written_.size()) + " PNG frames in " + folder_;
  }

 private:
  enum class State { Free, Queued, Encoding, Encoded };

  struct Slot {
    State state = State::Free;
    std::string path;
    Picture frame;             // a copy of the stage; its storage is reused
    std::vector<uint8_t> png;  // the encoded file
    std::string error;         // why encoding failed, if it did
  };

  Slot& SlotOf(uint64_t frame) { return slots_[size_t(frame % slots_.size())]; }

  // Frame next_ goes into its slot once the frame that held it before is written out.
  void Queue(const char* name, const Picture& stage) {
    Slot& slot = SlotOf(next_);
    if (next_ - oldest_ == slots_.size()) WriteOldest();
    slot.path = (std::filesystem::path(folder_) / name).string();
    slot.frame.width = stage.width;
    slot.frame.height = stage.height;
    slot.frame.pixels.assign(stage.pixels.begin(), stage.pixels.end());
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.state = State::Queued;
      queue_.push_back(&slot);
    }
    ++next_;
    work_.notify_one();
  }

  // Waits until the oldest frame is encoded and writes its file.
  void WriteOldest() {
    Slot& slot = SlotOf(oldest_);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [&] { return slot.state == State::Encoded; });
    }
    ++oldest_;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.state = State::Free;
    }
    if (!slot.error.empty()) throw HostError("cannot write " + slot.path + ": " + slot.error);
    written_.push_back(slot.path);
    OutputFile file(slot.path);
    file.Write(slot.png.data(), slot.png.size());
    file.Commit();
  }

  void Work() {
    for (;;) {
      Slot* slot = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        slot = queue_.front();
        queue_.pop_front();
        slot->state = State::Encoding;
      }
      slot->error.clear();
      try {
        EncodePng(slot->frame, kPngFast, slot->png);
      } catch (const std::exception& e) {
        slot->error = e.what();
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slot->state = State::Encoded;
      }
      done_.notify_all();
    }
  }

  // Frames still waiting are dropped; one being encoded is finished first.
  void StopWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    work_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  std::string folder_;
  bool final_png_;
  int count_ = 0;
  bool created_ = false;
  bool committed_ = false;
  std::vector<std::string> written_;

  std::vector<Slot> slots_;
  uint64_t next_ = 0;    // the number of frames queued so far
  uint64_t oldest_ = 0;  // the first frame not yet written
  std::mutex mutex_;     // guards queue_, stopping_ and every slot's state
  std::condition_variable work_, done_;
  std::deque<Slot*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

std::unique_ptr<FrameSink> OpenPngFolder(const std::string& folder, const SinkOptions& options) {
  return std::make_unique<PngFolderSink>(folder, options);
}

}  // namespace host
