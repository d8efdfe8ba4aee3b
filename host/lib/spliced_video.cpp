#include "host/lib/spliced_video.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "host/lib/audio_mix.h"
#include "host/lib/child_process.h"
#include "host/lib/ffmpeg_encoding.h"
#include "host/lib/host_error.h"
#include "host/lib/memory_budget.h"
#include "host/lib/output_file.h"
#include "host/lib/progress.h"

namespace host {
namespace {

// The host's stream begins with a black frame of its own, written as soon as ffmpeg starts and
// dropped by the graph: ffmpeg configures its graph, and so starts encoding the clip before the
// first transition, once every input has given a frame, and the host's first real frame may be
// a while away (a transition's decoders starting).
constexpr int64_t kPrimerFrames = 1;

// The colour of every stretch as the encoder is told it: what a conversion from the stage's
// rows gives (BT.601 matrix, limited range) and no tags, as a video made of host frames alone.
constexpr const char* kUntagged =
    "setparams=range=tv:color_primaries=unknown:color_trc=unknown:colorspace=unknown";

// Clips whose frames already are what a conversion from the stage's rows would give: the
// encoder's pixel format, the BT.601 matrix (or none named, which converts as BT.601) and
// limited range. Others go through the stage's rows, as the host's frames do.
bool KeepsItsOwnPixels(const ClipInfo& clip, const char* pixel_format) {
  const auto one_of = [](const std::string& value, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return value == name; });
  };
  return clip.pixel_format == pixel_format &&
         one_of(clip.color_space, {"unknown", "bt470bg", "smpte170m"}) &&
         one_of(clip.color_range, {"unknown", "tv"});
}

// Where FitToStage puts a picture of this size: its scaled size and its top left corner.
struct Placement {
  int32_t width, height, left, top;
};

Placement PlacementOf(const ClipInfo& clip, int32_t stage_width, int32_t stage_height) {
  const double scale =
      std::min(double(stage_width) / clip.width, double(stage_height) / clip.height);
  const int32_t width = std::min(stage_width, int32_t(std::lround(clip.width * scale)));
  const int32_t height = std::min(stage_height, int32_t(std::lround(clip.height * scale)));
  return {width, height, (stage_width - width) / 2, (stage_height - height) / 2};
}

std::string Text(int64_t value) {
  return std::to_string(value);
}

// The time base of one frame: frame n of the output is stamped n.
std::string FrameTimeBase(FrameRate fps) {
  return Text(fps.den) + "/" + Text(fps.num);
}

// The pieces one after another (GCC 12 warns wrongly of overlaps in chains of "text" + string).
std::string Cat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

// A clip's stretch on the stage in the encoder's pixel format. The frames past a clip's end hold
// its last one, as VideoSource does.
std::string ClipChain(const ClipStretch& s, size_t input, const SinkOptions& sink,
                      const char* pixel_format) {
  std::string chain =
      Cat({"[", Text(int64_t(input)), ":v:0]", ClipGridFilter(*s.clip, s.in_ms, sink.fps),
           ",trim=start_frame=", Text(s.first),
           ",tpad=stop=-1:stop_mode=clone,trim=end_frame=", Text(s.end - s.first)});
  const bool stage_sized = s.clip->width == sink.width && s.clip->height == sink.height;
  if (stage_sized && KeepsItsOwnPixels(*s.clip, pixel_format)) return chain;
  const std::string scale = ThreadedScaleFilter();
  chain += Cat({",", scale, ",format=bgr0"});
  if (!stage_sized) {
    const Placement p = PlacementOf(*s.clip, sink.width, sink.height);
    chain += Cat({",scale=", Text(p.width), ":", Text(p.height),
                  ":flags=bilinear,pad=", Text(sink.width), ":", Text(sink.height), ":",
                  Text(p.left), ":", Text(p.top), ":black"});
  }
  return chain + Cat({",", scale, ",format=", pixel_format});
}

// The whole graph: each stretch made ready, then all of them one after another as [v].
std::string SpliceGraph(const SpliceOptions& o, const char* pixel_format) {
  const std::string time_base = FrameTimeBase(o.sink.fps);
  const std::string each = Cat({",setsar=1,", kUntagged, ",settb=", time_base, ",setpts=N"});
  size_t clips = 0, hosts = 0;
  for (const OutputStretch& stretch : o.stretches) ++(stretch.clip ? clips : hosts);
  std::string graph, concat;
  // The host's frames arrive as one stream after the clips' inputs, converted once; each of
  // its stretches takes its own range of them.
  if (hosts > 0) {
    graph =
        Cat({"[", Text(int64_t(clips)), ":v:0]", ThreadedScaleFilter(), ",format=", pixel_format});
    if (hosts > 1) graph += Cat({",split=", Text(int64_t(hosts))});
    for (size_t h = 0; h < hosts; ++h) graph += Cat({"[h", Text(int64_t(h)), "]"});
    graph += ";";
  }
  size_t clip = 0, host = 0;
  int64_t host_first = kPrimerFrames;
  for (size_t i = 0; i < o.stretches.size(); ++i) {
    const OutputStretch& stretch = o.stretches[i];
    if (stretch.clip) {
      graph += ClipChain(*stretch.clip, clip++, o.sink, pixel_format);
    } else {
      graph += Cat({"[h", Text(int64_t(host++)), "]trim=start_frame=", Text(host_first),
                    ":end_frame=", Text(host_first + stretch.frames)});
      host_first += stretch.frames;
    }
    const std::string label = Cat({"[s", Text(int64_t(i)), "]"});
    graph += Cat({each, label, ";"});
    concat += label;
  }
  return graph + Cat({concat, "concat=n=", Text(int64_t(o.stretches.size())),
                      ":v=1:a=0,settb=", time_base, ",setpts=N[v]"});
}

int64_t HostFrames(const SpliceOptions& o) {
  int64_t frames = 0;
  for (const OutputStretch& stretch : o.stretches) {
    if (!stretch.clip) frames += stretch.frames;
  }
  return frames;
}

// How many of the host's frames ffmpeg may hold before it needs them: a whole transition where
// memory allows, so that the host renders it while ffmpeg still encodes the clip before it.
int64_t QueuedFrames(const SpliceOptions& o) {
  constexpr int64_t kQueueBytes = int64_t(256) << 20;
  constexpr int64_t kFfmpegDefault = 8;
  int64_t longest = 0;
  for (const OutputStretch& stretch : o.stretches) {
    if (!stretch.clip) longest = std::max(longest, stretch.frames);
  }
  const int64_t frame = std::max<int64_t>(int64_t(o.sink.width) * o.sink.height * 4, 1);
  const int64_t budget = std::min(kQueueBytes, AvailableMemory() / 4);
  return std::max(kFfmpegDefault, std::min(longest, budget / frame));
}

int64_t AllFrames(const SpliceOptions& o) {
  int64_t frames = 0;
  for (const OutputStretch& stretch : o.stretches) {
    frames += stretch.clip ? stretch.clip->end - stretch.clip->first : stretch.frames;
  }
  return frames;
}

// The host's frames on their way to ffmpeg's standard input, written by a thread of their own:
// the next frame is made while the last one crosses the pipe, and the first (the primer) while
// ffmpeg still starts and opens the clips. Two frame buffers, made once, go round between the
// two threads.
class FrameWriter {
 public:
  FrameWriter(ChildProcess& encoder, size_t frame_bytes)
      : encoder_(encoder), frame_bytes_(frame_bytes) {
    for (std::vector<uint32_t>& slot : slots_) slot.resize(frame_bytes / 4);
    thread_ = std::thread([this] { Run(); });
  }

  // Only once nothing is being written (Drain answered, or a write failed), or once the
  // encoder is stopped: a write the child does not read would never end.
  ~FrameWriter() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Queues a copy of the frame, or a black one for null; false once a write has failed.
  bool Queue(const uint32_t* pixels) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queued_ < kSlots || failed_; });
    if (failed_) return false;
    std::vector<uint32_t>& slot = slots_[(next_ + queued_) % kSlots];
    lock.unlock();  // the writer does not touch a slot before it is queued
    if (pixels) {
      std::memcpy(slot.data(), pixels, frame_bytes_);
    } else {
      std::fill(slot.begin(), slot.end(), 0u);
    }
    lock.lock();
    ++queued_;
    changed_.notify_all();
    return true;
  }

  // Waits until every queued frame is written: false when one could not be.
  bool Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queued_ == 0 || failed_; });
    return !failed_;
  }

 private:
  static constexpr size_t kSlots = 2;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return queued_ > 0 || stopping_; });
      if (queued_ == 0) return;
      const std::vector<uint32_t>& slot = slots_[next_];
      lock.unlock();
      const bool written = encoder_.Write(slot.data(), frame_bytes_);
      lock.lock();
      if (!written) {
        failed_ = true;
        changed_.notify_all();
        return;
      }
      next_ = (next_ + 1) % kSlots;
      --queued_;
      changed_.notify_all();
    }
  }

  ChildProcess& encoder_;
  size_t frame_bytes_;
  std::vector<uint32_t> slots_[kSlots];
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;    // the slot written next
  size_t queued_ = 0;  // slots from next_ on waiting to be written
  bool failed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

// A pipe whose read end stays here and whose write end goes to the child only.
struct ProgressPipe {
  ProgressPipe() {
    if (pipe2(fds, O_CLOEXEC) != 0) {
      throw HostError(std::string("cannot start ffmpeg: ") + std::strerror(errno));
    }
  }
  ~ProgressPipe() {
    CloseWriteEnd();
    if (fds[0] >= 0) close(fds[0]);
  }
  void CloseWriteEnd() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

class SplicedVideo : public FrameSink {
 public:
  SplicedVideo(const std::string& path, const SpliceOptions& options, const Format& format)
      : temp_(path),
        path_(path),
        frame_bytes_(size_t(options.sink.width) * size_t(options.sink.height) * 4),
        host_frames_(HostFrames(options)),
        progress_(options.progress, options.label, AllFrames(options)) {
    const std::string program = FindFfmpeg();
    if (program.empty()) {
      throw HostError("cannot write " + path +
                      ": the ffmpeg program is not installed (install the Debian package "
                      "\"ffmpeg\": sudo apt-get install ffmpeg), or write .y4m or PNG frames");
    }
    Start(program, options, format);
    reader_ = std::thread([this] { FollowProgress(); });
    if (host_frames_ > 0) {
      writer_ = std::make_unique<FrameWriter>(*encoder_, frame_bytes_);
      writer_->Queue(nullptr);  // the primer
    }
  }

  ~SplicedVideo() override {
    if (writer_) {
      encoder_->Stop();  // a frame still on its way will not be read any more
      writer_.reset();
    }
    encoder_.reset();  // stops an encoder still running: its progress pipe ends
    if (reader_.joinable()) reader_.join();
  }

  void WriteFrame(const Picture& stage) override {
    if (sound_) sound_->CheckMix();  // a damaged sound stops the movie at once
    if (written_ == host_frames_) {
      throw HostError("cannot write " + path_ + ": more frames than the movie's plan holds");
    }
    if (!writer_->Queue(stage.pixels.data())) Failed();
    ++written_;
  }

  void Commit() override {
    if (written_ != host_frames_) {
      throw HostError("cannot write " + path_ + ": " + Text(written_) + " frames of the " +
                      Text(host_frames_) + " the movie's plan holds were made");
    }
    if (writer_) {
      if (!writer_->Drain()) Failed();
      writer_.reset();
    }
    // The sound may still be mixed while ffmpeg encodes the last stretch; a mix that failed
    // leaves nothing under the output's name.
    encoder_->CloseInput();
    if (sound_) sound_->FinishMix();
    const int status = encoder_->Wait();
    reader_.join();
    if (!ExitedCleanly(status)) Failed();
    progress_.Finish();
    temp_.Commit();
  }

  std::string Description() const override {
    return Text(progress_frames_) + " frames in " + path_;
  }

 private:
  void Start(const std::string& program, const SpliceOptions& o, const Format& format) {
    const char* pixel_format = EncodedPixelFormat(format);
    // The clips keep the timestamps of their files, as VideoSource's decoders do, so that the
    // grid picks the same frames; every stretch is stamped afresh in the graph.
    std::vector<std::string> args = {"ffmpeg",   "-hide_banner", "-loglevel", "error",
                                     "-nostdin", "-y",           "-copyts"};
    for (const OutputStretch& stretch : o.stretches) {
      if (!stretch.clip) continue;
      const ClipStretch& s = *stretch.clip;
      args.insert(args.end(), {"-noaccurate_seek", "-ss",
                               std::to_string(GridSeekMs(s.in_ms, s.first, o.sink.fps) / 1000.0),
                               "-i", "file:" + s.clip->path});
    }
    if (host_frames_ > 0) {
      args.insert(args.end(),
                  {"-thread_queue_size", Text(QueuedFrames(o)), "-f", "rawvideo", "-pix_fmt",
                   "bgr0", "-s", Text(o.sink.width) + "x" + Text(o.sink.height), "-r",
                   o.sink.fps.Text(), "-i", "pipe:0"});
    }
    const AudioTrack* sound = format.sound ? o.sink.sound : nullptr;
    std::vector<int> fds;
    if (sound) {
      const std::vector<std::string> in = SoundInputArguments(*sound, int(3 + fds.size()));
      args.insert(args.end(), in.begin(), in.end());
      fds.push_back(sound->fd());
      if (!sound->streamed()) lseek(sound->fd(), 0, SEEK_SET);
      sound_ = sound;
    }
    const int progress_fd = int(3 + fds.size());
    fds.push_back(progress_pipe_.fds[1]);
    args.insert(args.end(), {"-progress", "pipe:" + Text(progress_fd), "-filter_complex",
                             SpliceGraph(o, pixel_format), "-map", "[v]", "-r", o.sink.fps.Text()});
    if (sound) {
      size_t inputs = host_frames_ > 0 ? 1 : 0;
      for (const OutputStretch& stretch : o.stretches) inputs += stretch.clip ? 1 : 0;
      args.insert(args.end(), {"-map", Text(int64_t(inputs)) + ":a:0"});
    }
    const std::vector<std::string> video = VideoArguments(format, o.sink.encoder);
    args.insert(args.end(), video.begin(), video.end());
    if (sound) {
      const std::vector<std::string> codec = SoundCodecArguments(format, *sound);
      args.insert(args.end(), codec.begin(), codec.end());
    }
    args.insert(args.end(), {"-f", format.muxer, temp_.path()});
    ChildOptions child;
    child.write_stdin = host_frames_ > 0;
    child.extra_fds = fds;
    child.env = EncoderEnvironment();
    encoder_ = std::make_unique<ChildProcess>(program, std::move(args), child);
    progress_pipe_.CloseWriteEnd();  // the child holds it now: its end is the pipe's end
  }

  // ffmpeg's "-progress" lines: "frame=123" among others, a block every half second.
  void FollowProgress() {
    std::string pending;
    char buffer[4096];
    while (true) {
      const ssize_t n = read(progress_pipe_.fds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buffer, size_t(n));
      size_t newline;
      while ((newline = pending.find('\n')) != std::string::npos) {
        const std::string line = pending.substr(0, newline);
        pending.erase(0, newline + 1);
        if (line.rfind("frame=", 0) != 0) continue;
        const int64_t frames = std::atoll(line.c_str() + 6);
        if (frames > progress_frames_) {
          progress_.Advance(frames - progress_frames_);
          progress_frames_ = frames;
        }
      }
    }
  }

  // After a failed write or exit: the writer, if any, writes nothing any more.
  [[noreturn]] void Failed() {
    writer_.reset();
    encoder_->Wait();
    if (reader_.joinable()) reader_.join();
    const std::string reason = encoder_->LastErrorLine();
    throw HostError("ffmpeg could not write " + path_ +
                    (reason.empty() ? std::string() : ": " + reason));
  }

  TemporaryPath temp_;
  std::string path_;
  size_t frame_bytes_;
  int64_t host_frames_;
  int64_t written_ = 0;
  const AudioTrack* sound_ = nullptr;
  ProgressPipe progress_pipe_;
  // Drawn by the reader thread alone until it ends.
  Progress progress_;
  int64_t progress_frames_ = 0;
  std::unique_ptr<ChildProcess> encoder_;
  std::thread reader_;
  std::unique_ptr<FrameWriter> writer_;  // while the host's frames are written
};

}  // namespace

bool CanSpliceInto(const std::string& out, int32_t width, int32_t height) {
  if (IsFrameFolder(out)) return false;
  const Format* format = FormatOf(out);
  return format && format->codec != Codec::kGif && width % 2 == 0 && height % 2 == 0;
}

bool CanSpliceClip(const ClipInfo& clip, int32_t width, int32_t height) {
  const Placement p = PlacementOf(clip, width, height);
  return p.width >= 1 && p.height >= 1;
}

std::unique_ptr<FrameSink> OpenSplicedVideo(const std::string& out, const SpliceOptions& options) {
  const Format* format = FormatOf(out);
  if (!format || !CanSpliceInto(out, options.sink.width, options.sink.height)) {
    throw HostError("cannot write " + out + ": not a video ffmpeg splices here");
  }
  CheckEncoderOptions(out, options.sink.encoder);
  return std::make_unique<SplicedVideo>(out, options, *format);
}

}  // namespace host
