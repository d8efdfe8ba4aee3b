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

enum class Codec { kX264, kVp9, kGif };

// Each format: its muxer and video codec, arguments of its own, whether it needs even sizes,
// and the encoder of its sound and its bit rate for each channel (none: no sound).
struct Format {
  const char* extension;
  const char* muxer;
  Codec codec;
  std::vector<std::string> extra;
  bool even_sizes;
  const char* sound = nullptr;
  int32_t sound_kbits_per_channel = 0;
};

const Format* FormatOf(const std::string& path) {
  static const std::vector<Format> formats = {
      {".mp4", "mp4", Codec::kX264, {"-movflags", "+faststart"}, true, "aac", 96},
      {".mkv", "matroska", Codec::kX264, {}, true, "aac", 96},
      {".webm", "webm", Codec::kVp9, {}, true, "libopus", 64},
      {".gif", "gif", Codec::kGif, {"-loop", "0"}, false},
  };
  const std::string extension = Lower(std::filesystem::path(path).extension().string());
  for (const Format& format : formats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

// x264's presets, fastest first, and VP9's nearest: its deadline and cpu-used speed.
struct Preset {
  const char* x264;
  const char* vp9_deadline;
  int vp9_speed;
};
constexpr Preset kPresets[] = {
    {"ultrafast", "realtime", 8}, {"superfast", "realtime", 7}, {"veryfast", "realtime", 6},
    {"faster", "good", 5},        {"fast", "good", 4},          {"medium", "good", 3},
    {"slow", "good", 2},          {"slower", "good", 1},        {"veryslow", "good", 0},
    {"placebo", "best", 0},
};
constexpr const char* kDefaultPreset = "fast";
constexpr int kDefaultX264Crf = 18, kDefaultVp9Crf = 32;
constexpr int kMostX264Crf = 51, kMostVp9Crf = 63;

const Preset* FindPreset(const std::string& name) {
  for (const Preset& preset : kPresets) {
    if (name == preset.x264) return &preset;
  }
  return nullptr;
}

std::string PresetNames() {
  std::string names;
  for (const Preset& preset : kPresets)
    names += (names.empty() ? "" : ", ") + std::string(preset.x264);
  return names;
}

std::vector<std::string> VideoArguments(const Format& format, const EncoderOptions& encoder) {
  const Preset& preset = *FindPreset(encoder.preset.value_or(kDefaultPreset));
  std::vector<std::string> args;
  switch (format.codec) {
    case Codec::kX264:
      args = {"-c:v",      "libx264", "-preset",
              preset.x264, "-crf",    std::to_string(encoder.crf.value_or(kDefaultX264Crf)),
              "-pix_fmt",  "yuv420p"};
      break;
    case Codec::kVp9:
      args = {"-c:v",      "libvpx-vp9",
              "-crf",      std::to_string(encoder.crf.value_or(kDefaultVp9Crf)),
              "-b:v",      "0",
              "-deadline", preset.vp9_deadline,
              "-cpu-used", std::to_string(preset.vp9_speed),
              "-row-mt",   "1",
              "-pix_fmt",  "yuv420p"};
      break;
    case Codec::kGif:
      args = {"-filter_complex", "split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse"};
      break;
  }
  args.insert(args.end(), format.extra.begin(), format.extra.end());
  return args;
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
std::vector<std::string> SoundInputArguments(const AudioTrack& sound) {
  std::vector<std::string> args = {"-f", "f32le", "-ar", std::to_string(kAudioRate)};
  const std::vector<std::string> layout = LayoutArguments(sound.layout());
  args.insert(args.end(), layout.begin(), layout.end());
  args.insert(args.end(), {"-i", "pipe:3"});
  return args;
}

std::vector<std::string> SoundOutputArguments(const Format& format, const AudioTrack& sound) {
  const int32_t kbits = format.sound_kbits_per_channel * sound.layout().channels;
  return {"-map", "0:v:0",      "-map", "1:a:0",
          "-c:a", format.sound, "-b:a", std::to_string(kbits) + "k"};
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
    const AudioTrack* sound = format.sound ? options.sound : nullptr;
    Start(program, options, format, sound);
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
  void Start(const std::string& program, const SinkOptions& options, const Format& format,
             const AudioTrack* sound) {
    std::vector<std::string> args = {
        "ffmpeg",    "-hide_banner",
        "-loglevel", "error",
        "-nostdin",  "-y",
        "-f",        "rawvideo",
        "-pix_fmt",  "bgr0",
        "-s",        std::to_string(padded_width_) + "x" + std::to_string(padded_height_),
        "-r",        options.fps.Text(),
        "-i",        "pipe:0"};
    if (sound) {
      const std::vector<std::string> input = SoundInputArguments(*sound);
      args.insert(args.end(), input.begin(), input.end());
    }
    // The GIF's arguments hold a filter graph of their own.
    if (format.codec != Codec::kGif) args.insert(args.end(), {"-vf", ThreadedScaleFilter()});
    const std::vector<std::string> video = VideoArguments(format, options.encoder);
    args.insert(args.end(), video.begin(), video.end());
    if (sound) {
      const std::vector<std::string> output = SoundOutputArguments(format, *sound);
      args.insert(args.end(), output.begin(), output.end());
      lseek(sound->fd(), 0, SEEK_SET);
    }
    args.insert(args.end(), {"-f", format.muxer, temp_.path()});
    ChildOptions child;
    child.write_stdin = true;
    if (sound) child.extra_fds = {sound->fd()};  // the encoder's pipe:3
    child.env = EncoderEnvironment();
    encoder_ = std::make_unique<ChildProcess>(program, std::move(args), child);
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
  return format && format->sound;
}

void CheckEncoderOptions(const std::string& out, const EncoderOptions& encoder) {
  if (!encoder.crf && !encoder.preset) return;
  const Format* format = IsFrameFolder(out) ? nullptr : FormatOf(out);
  if (!format || format->codec == Codec::kGif) {
    throw HostError(std::string(encoder.crf ? "--crf" : "--preset") +
                    " sets the video encoder of .mp4, .mkv and .webm files; " + out +
                    " is not one (PNG frames and .y4m are lossless, .gif has a palette)");
  }
  if (encoder.preset && !FindPreset(*encoder.preset)) {
    throw HostError("--preset \"" + *encoder.preset + "\" is not one of x264's: " + PresetNames());
  }
  const int most = format->codec == Codec::kVp9 ? kMostVp9Crf : kMostX264Crf;
  if (encoder.crf && (*encoder.crf < 0 || *encoder.crf > most)) {
    throw HostError("--crf " + std::to_string(*encoder.crf) + " is out of range for " +
                    (format->codec == Codec::kVp9 ? "VP9 (.webm): 0 to " : "x264: 0 to ") +
                    std::to_string(most) + ", lower is better");
  }
}

std::unique_ptr<FrameSink> OpenFfmpeg(const std::string& path, const SinkOptions& options) {
  const Format* format = FormatOf(path);
  if (!format) throw HostError("cannot write " + path + ": not a video format ffmpeg writes here");
  CheckEncoderOptions(path, options.encoder);
  return std::make_unique<FfmpegSink>(path, options, *format);
}

}  // namespace host
