// Video files made by the ffmpeg program: raw frames piped into it, no shell in between, in the
// stage's own layout (ffmpeg's "bgr0": blue, green, red and a byte it ignores), so that our
// side converts nothing and sends a whole frame in one write. Formats that subsample colour need
// even sizes; odd ones get one black column or row.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/lib/audio_mix.h"
#include "host/lib/child_process.h"
#include "host/lib/frame_sink.h"
#include "host/lib/host_error.h"
#include "host/lib/output_file.h"

namespace host {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The muxer and encoder arguments of each format, whether it needs even sizes, and the
// encoder of its sound (none: the format carries no sound).
struct Format {
  const char* extension;
  const char* muxer;
  std::vector<std::string> encoder;
  bool even_sizes;
  std::vector<std::string> sound = {};
  bool threaded_scale = true;  // false where the arguments hold a filter graph of their own
};

const Format* FormatOf(const std::string& path) {
  static const std::vector<Format> formats = {
      {".mp4",
       "mp4",
       {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-pix_fmt", "yuv420p", "-movflags",
        "+faststart"},
       true,
       {"-c:a", "aac", "-b:a", "192k"}},
      {".mkv",
       "matroska",
       {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-pix_fmt", "yuv420p"},
       true,
       {"-c:a", "aac", "-b:a", "192k"}},
      {".webm",
       "webm",
       {"-c:v", "libvpx-vp9", "-crf", "32", "-b:v", "0", "-deadline", "good", "-cpu-used", "4",
        "-row-mt", "1", "-pix_fmt", "yuv420p"},
       true,
       {"-c:a", "libopus", "-b:a", "128k"}},
      {".gif",
       "gif",
       {"-filter_complex", "split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse", "-loop",
        "0"},
       false,
       {},
       false},
  };
  const std::string extension = Lower(std::filesystem::path(path).extension().string());
  for (const Format& format : formats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

// What the encoder's environment adds, unless the user set glibc's tunables: a malloc that keeps
// frame-sized blocks on its heap. ffmpeg allocates a new buffer for every raw frame it reads;
// glibc would map and unmap each one, and the page faults of that cost more than the copies.
std::vector<std::string> EncoderEnvironment() {
  if (std::getenv("GLIBC_TUNABLES")) return {};
  return {
      "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold="
      "268435456"};
}

// The mixed sound as the encoder's second input, read from its fd 3.
std::vector<std::string> SoundInputArguments() {
  return {"-f", "f32le", "-ar", std::to_string(kAudioRate), "-ac", std::to_string(kAudioChannels),
          "-i", "pipe:3"};
}

std::vector<std::string> SoundOutputArguments(const Format& format) {
  std::vector<std::string> args = {"-map", "0:v:0", "-map", "1:a:0"};
  args.insert(args.end(), format.sound.begin(), format.sound.end());
  return args;
}

class FfmpegSink : public FrameSink {
 public:
  FfmpegSink(const std::string& path, const SinkOptions& options, const Format& format)
      : temp_(path), path_(path) {
    const std::string program = FindFfmpeg();
    if (program.empty()) {
      throw HostError("cannot write " + path +
                      ": the ffmpeg program is not installed (install the Debian package "
                      "\"ffmpeg\": sudo apt-get install ffmpeg), or write .y4m or PNG frames");
    }
    width_ = options.width;
    height_ = options.height;
    padded_width_ = format.even_sizes ? (width_ + 1) & ~1 : width_;
    padded_height_ = format.even_sizes ? (height_ + 1) & ~1 : height_;
    row_.assign(size_t(padded_width_), 0u);
    const AudioTrack* sound = format.sound.empty() ? nullptr : options.sound;
    Start(program, options.fps, format, sound);
  }

  void WriteFrame(const Picture& stage) override {
    if (padded_width_ == width_) {
      Send(stage.pixels.data(), stage.pixels.size() * 4);
    } else {
      // Each row with its black column after it.
      for (int32_t y = 0; y < height_; ++y) {
        std::copy(stage.Row(y), stage.Row(y) + width_, row_.begin());
        Send(row_.data(), row_.size() * 4);
      }
    }
    if (padded_height_ > height_) {
      std::fill(row_.begin(), row_.end(), 0u);
      Send(row_.data(), row_.size() * 4);
    }
    ++frames_;
  }

  void Commit() override {
    if (!ExitedCleanly(encoder_->Wait())) Failed();
    temp_.Commit();
  }

  std::string Description() const override {
    return std::to_string(frames_) + " frames in " + path_;
  }

 private:
  void Start(const std::string& program, FrameRate fps, const Format& format,
             const AudioTrack* sound) {
    std::vector<std::string> args = {
        "ffmpeg",    "-hide_banner",
        "-loglevel", "error",
        "-nostdin",  "-y",
        "-f",        "rawvideo",
        "-pix_fmt",  "bgr0",
        "-s",        std::to_string(padded_width_) + "x" + std::to_string(padded_height_),
        "-r",        fps.Text(),
        "-i",        "pipe:0"};
    if (sound) {
      const std::vector<std::string> input = SoundInputArguments();
      args.insert(args.end(), input.begin(), input.end());
    }
    if (format.threaded_scale) args.insert(args.end(), {"-vf", ThreadedScaleFilter()});
    args.insert(args.end(), format.encoder.begin(), format.encoder.end());
    if (sound) {
      const std::vector<std::string> output = SoundOutputArguments(format);
      args.insert(args.end(), output.begin(), output.end());
      lseek(sound->fd(), 0, SEEK_SET);
    }
    args.insert(args.end(), {"-f", format.muxer, temp_.path()});
    ChildOptions options;
    options.write_stdin = true;
    if (sound) options.extra_fds = {sound->fd()};  // the encoder's pipe:3
    options.env = EncoderEnvironment();
    encoder_ = std::make_unique<ChildProcess>(program, std::move(args), options);
  }

  void Send(const void* bytes, size_t size) {
    if (!encoder_->Write(bytes, size)) Failed();
  }

  [[noreturn]] void Failed() {
    encoder_->Wait();
    const std::string reason = encoder_->LastErrorLine();
    throw HostError("ffmpeg could not write " + path_ +
                    (reason.empty() ? std::string() : ": " + reason));
  }

  TemporaryPath temp_;
  std::string path_;
  int32_t width_ = 0, height_ = 0, padded_width_ = 0, padded_height_ = 0;
  std::vector<uint32_t> row_;  // one padded row
  std::unique_ptr<ChildProcess> encoder_;
  int frames_ = 0;
};

}  // namespace

std::string FindFfmpeg() {
  return FindProgram("ffmpeg");
}

bool OutputTakesSound(const std::string& out) {
  const Format* format = IsFrameFolder(out) ? nullptr : FormatOf(out);
  return format && !format->sound.empty();
}

std::unique_ptr<FrameSink> OpenFfmpeg(const std::string& path, const SinkOptions& options) {
  const Format* format = FormatOf(path);
  if (!format) throw HostError("cannot write " + path + ": not a video format ffmpeg writes here");
  return std::make_unique<FfmpegSink>(path, options, *format);
}

}  // namespace host
