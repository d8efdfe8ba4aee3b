// Frames as lossless PNG files in a folder: 0000.png, 0001.png, ... and final.png.
//
// A folder holds one run's frames: a run takes it with a lock file (a second run at the same
// time is refused), and once it is complete removes the numbered frames an earlier run left
// beyond its own. A run that fails after writing frames removes every frame, its own and the
// earlier run's it did not replace, so that no mixture is left to pass for a whole run.
//
// Compressing a frame costs many times what rendering it does, so frames are compressed on a
// pool of threads of our own while the run goes on. Each frame is copied into a slot of a ring;
// the pool encodes slots in the order they were filled, and this thread writes the finished
// files in frame order, so the folder fills as it would one frame after another and every file
// holds exactly the bytes a single-threaded writer would have made.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "host/lib/frame_sink.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/memory_budget.h"
#include "host/lib/output_file.h"
#include "host/lib/processors.h"

namespace host {
namespace {

// The ring's slots and threads together stay within this many bytes, and within a quarter of
// what the process can have (at least one slot is held). A slot counts its frame and the most
// its file can take; a 4K ring has room for fourteen threads.
constexpr int64_t kRingBytes = int64_t(1) << 30;
// What a compressing thread costs besides its frame: its stack, and zlib's and libpng's state.
constexpr int64_t kThreadBytes = int64_t(9) << 20;

// How many threads compress, and how many frames wait or are being compressed at once.
struct PoolSize {
  int threads;
  size_t slots;
};

PoolSize PoolFor(int32_t width, int32_t height, int32_t wanted_threads) {
  const int threads = wanted_threads > 0 ? wanted_threads : UsableProcessors();
  // A slot holds a copy of the frame and its file.
  const int64_t slot_bytes =
      std::max<int64_t>(1, int64_t(width) * height * 4 + PngFrameBytesAtMost(width, height));
  const int64_t budget = std::max<int64_t>(std::min(kRingBytes, AvailableMemory() / 4), 0);
  // One slot more than threads lets this thread fill a slot while every thread is busy.
  const size_t slots =
      std::clamp<size_t>(size_t(budget / (slot_bytes + kThreadBytes)), 1, size_t(threads) + 1);
  return {int(std::min<size_t>(size_t(threads), slots)), slots};
}

// "0000.png", "12345.png": four digits or more, as the frames are numbered.
bool IsNumberedFrameName(const std::string& name) {
  const std::string extension = ".png";
  if (name.size() < 4 + extension.size()) return false;
  const size_t digits = name.size() - extension.size();
  return name.compare(digits, std::string::npos, extension) == 0 &&
         std::all_of(name.begin(), name.begin() + digits,
                     [](unsigned char c) { return std::isdigit(c); });
}

// A run's hold on its folder: an exclusive lock on a file in it, released when the process
// ends however it ends, so a crashed run never leaves the folder taken.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : path_((std::filesystem::path(folder) / ".mervo-frames.lock").string()) {
    for (;;) {
      fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
      if (fd_ < 0) {
        throw HostError("cannot write into " + folder + ": " + std::strerror(errno));
      }
      if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const std::string holder = Holder();
        close(fd_);
        fd_ = -1;
        throw HostError("cannot write into " + folder + ": another run" + holder +
                        " is writing its frames there; wait for it to end or choose another "
                        "folder");
      }
      // The run before may have removed the file between our open and our lock: then the
      // lock holds nothing, and the file is made afresh.
      struct stat held {};
      struct stat named {};
      if (fstat(fd_, &held) == 0 && stat(path_.c_str(), &named) == 0 &&
          held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
        break;
      }
      close(fd_);
    }
    // The number only names the holder to a run refused: the lock holds without it.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd_, 0) == 0) (void)!write(fd_, pid.data(), pid.size());
  }

  ~FolderLock() {
    unlink(path_.c_str());
    close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  // " (process 1234)", from the number the holder wrote, or "" when it wrote none yet.
  std::string Holder() const {
    char text[32] = {};
    const ssize_t got = pread(fd_, text, sizeof text - 1, 0);
    const long pid = got > 0 ? std::strtol(text, nullptr, 10) : 0;
    return pid > 0 ? " (process " + std::to_string(pid) + ")" : "";
  }

  std::string path_;
  int fd_ = -1;
};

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
    try {
      lock_ = std::make_unique<FolderLock>(folder_);
      StartPool(PoolFor(options.width, options.height, options.png_threads), options);
    } catch (...) {
      StopWorkers();
      lock_.reset();
      if (created_) std::filesystem::remove(folder_, error);
      throw;
    }
  }

  // A run that fails takes back the frames it wrote, and the earlier run's that are left once
  // it wrote any, so the folder never holds half a run that looks like a whole one.
  ~PngFolderSink() override {
    StopWorkers();
    if (!committed_ && !written_.empty()) RemoveFrames([](const std::string&) { return true; });
    lock_.reset();
    std::error_code error;
    if (!committed_ && created_) std::filesystem::remove(folder_, error);  // only when empty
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
    // An earlier, longer run's frames beyond this run's last, and its final.png when this run
    // wrote none.
    std::set<std::string> own;
    for (const std::string& path : written_) {
      own.insert(std::filesystem::path(path).filename().string());
    }
    RemoveFrames([&own](const std::string& name) { return own.count(name) == 0; });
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

  // The slots' storage is taken at once, so that a frame never fails for memory halfway
  // through a run; with less memory or fewer threads than planned the pool is smaller.
  void StartPool(const PoolSize& pool, const SinkOptions& options) {
    const size_t pixels = size_t(options.width) * size_t(options.height);
    const size_t file_bytes = size_t(PngFrameBytesAtMost(options.width, options.height));
    try {
      while (slots_.size() < pool.slots) {
        Slot slot;
        slot.frame.pixels.reserve(pixels);
        slot.png.reserve(file_bytes);
        slots_.push_back(std::move(slot));
      }
    } catch (const std::bad_alloc&) {
      if (slots_.empty()) {
        throw HostError("cannot write into " + folder_ + ": no memory for a frame of " +
                        std::to_string(options.width) + " x " + std::to_string(options.height));
      }
    }
    const int threads = std::min<int>(pool.threads, int(slots_.size()));
    try {
      for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No more threads to be had (a limit on processes or address space): the ones started
      // do the work, or this thread alone.
    }
  }

  // Removes the frame files in the folder whose names `chosen` picks.
  template <typename Choice>
  void RemoveFrames(Choice chosen) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
      const std::string name = entry.path().filename().string();
      if (IsFrameFileName(name) && chosen(name)) std::filesystem::remove(entry.path(), error);
    }
  }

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
      if (!workers_.empty()) queue_.push_back(&slot);
    }
    ++next_;
    if (workers_.empty()) {
      Encode(slot);
    } else {
      work_.notify_one();
    }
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
      Encode(*slot);
    }
  }

  void Encode(Slot& slot) {
    slot.error.clear();
    try {
      EncodePng(slot.frame, kPngFast, slot.png);
    } catch (const std::exception& e) {
      slot.error = e.what();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.state = State::Encoded;
    }
    done_.notify_all();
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
  std::unique_ptr<FolderLock> lock_;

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

bool IsFrameFileName(const std::string& name) {
  return name == "final.png" || IsNumberedFrameName(name);
}

int64_t PngFrameBytesAtMost(int32_t width, int32_t height) {
  // The most a frame's file can take: the rows (a filter byte and three bytes a pixel) stored
  // without compression, zlib's bound on what deflate adds to that, libpng's IDAT chunks of
  // 8 KB with 12 bytes each around them, the signature, IHDR and IEND; and the rest of the
  // disk block the file ends in.
  const int64_t rows = int64_t(height) * (1 + int64_t(width) * 3);
  const int64_t zlib = rows + (rows >> 12) + (rows >> 14) + (rows >> 25) + 13;
  const int64_t chunks = (zlib + 8191) / 8192 * 12;
  return 8 + 25 + zlib + chunks + 12 + 4096;
}

std::unique_ptr<FrameSink> OpenPngFolder(const std::string& folder, const SinkOptions& options) {
  return std::make_unique<PngFolderSink>(folder, options);
}

}  // namespace host
