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
#include "host/lib/ffmpeg_encoding.h"
#include "host/lib/frame_sink.h"
#include "host/lib/host_error.h"
#include "host/lib/output_file.h"

namespace host {
namespace {

// Feeds one running ffmpeg: the constructor starts it, WriteFrame pushes pixels into its input,
// and Commit ends the input, checks the exit status and then commits the temporary path. The raw
// stream has no marks between frames, so each frame must come to exactly padded width x padded
// height x 4 bytes; a byte more or less would shift all the frames after it.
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
    // Rounds up to the next even number: 639 becomes 640 and 640 stays.
    padded_width_ = format.even_sizes ? (width_ + 1) & ~1 : width_;
    padded_height_ = format.even_sizes ? (height_ + 1) & ~1 : height_;
    row_.assign(size_t(padded_width_), 0u);
    // A format without a sound encoder, such as GIF, drops the sound silently here.
    const AudioTrack* sound = format.sound ? options.sound : nullptr;
    Start(program, options, format, sound);
  }

  void WriteFrame(const Picture& stage) override {
    // Without a padding column the stage's rows already lie as ffmpeg expects them. The stage must
    // have the size given in the options, since it is not checked here.
    if (padded_width_ == width_) {
      Send(stage.pixels.data(), stage.pixels.size() * 4);
    } else {
      // Each row with its black column after it.
      for (int32_t y = 0; y < height_; ++y) {
        // Just the first width_ entries are overwritten; the one after them keeps its 0 and is the
        // black column.
        std::copy(stage.Row(y), stage.Row(y) + width_, row_.begin());
        Send(row_.data(), row_.size() * 4);
      }
    }
    // An odd height gets its black row after the picture's own rows. Clearing row_ leaves the
    // padding entry 0 for the next frame.
    if (padded_height_ > height_) {
      std::fill(row_.begin(), row_.end(), 0u);
      Send(row_.data(), row_.size() * 4);
    }
    ++frames_;
  }

  void Commit() override {
    // Wait closes the pipe, which is how ffmpeg learns that the last frame has come and finishes
    // the file. The commit must follow it, or an incomplete file could take the final name.
    if (!ExitedCleanly(encoder_->Wait())) Failed();
    temp_.Commit();
  }

  std::string Description() const override {
    return std::to_string(frames_) + " frames in " + path_;
  }

 private:
  void Start(const std::string& program, const SinkOptions& options, const Format& format,
             const AudioTrack* sound) {
    // Options before "-i" describe the raw input, which has no header to tell its size, pixel
    // format or rate. The "error" log level matters to Failed: it keeps progress lines off
    // standard error, so the last line there is a reason.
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
      // 3 is the number the child sees for the first entry of extra_fds, set below; the two must
      // agree.
      const std::vector<std::string> input = SoundInputArguments(*sound, 3);
      args.insert(args.end(), input.begin(), input.end());
    }
    // The GIF's arguments hold a filter graph of their own.
    if (format.codec != Codec::kGif) args.insert(args.end(), {"-vf", ThreadedScaleFilter()});
    const std::vector<std::string> video = VideoArguments(format, options.encoder);
    args.insert(args.end(), video.begin(), video.end());
    if (sound) {
      // The frames are input 0 and the sound input 1, in the order of the two "-i" options above.
      args.insert(args.end(), {"-map", "0:v:0", "-map", "1:a:0"});
      const std::vector<std::string> output = SoundCodecArguments(format, *sound);
      args.insert(args.end(), output.begin(), output.end());
      // The child's copy of the descriptor shares its file position with ours, so rewinding here
      // makes ffmpeg read the sound from its start.
      lseek(sound->fd(), 0, SEEK_SET);
    }
    // The muxer is named outright, so ffmpeg need not guess it from the temporary name. The output
    // path comes last, as the options before it apply to it.
    args.insert(args.end(), {"-f", format.muxer, temp_.path()});
    ChildOptions child;
    child.write_stdin = true;
    if (sound) child.extra_fds = {sound->fd()};  // the encoder's pipe:3
    // The malloc settings go to the child alone; our own environment stays as it is.
    child.env = EncoderEnvironment();
    encoder_ = std::make_unique<ChildProcess>(program, std::move(args), child);
  }

  void Send(const void* bytes, size_t size) {
    if (!encoder_->Write(bytes, size)) Failed();
  }

  [[noreturn]] void Failed() {
    // Waiting first lets the child finish its error output before the last line is read. After
    // Commit's own Wait this second one returns at once.
    encoder_->Wait();
    const std::string reason = encoder_->LastErrorLine();
    throw HostError("ffmpeg could not write " + path_ +
                    (reason.empty() ? std::string() : ": " + reason));
  }

  // Members are destroyed in reverse order, so encoder_, declared after temp_, goes first: an
  // abandoned ffmpeg is stopped and waited for before the temporary path is given up.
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
  // The folder test comes first, so a frame folder counts as having no format whatever its name
  // ends in.
  const Format* format = IsFrameFolder(out) ? nullptr : FormatOf(out);
  return format && format->sound;
}

void CheckEncoderOptions(const std::string& out, const EncoderOptions& encoder) {
  // With neither option given any output passes, even one that has no encoder to set.
  if (!encoder.crf && !encoder.preset) return;
  const Format* format = IsFrameFolder(out) ? nullptr : FormatOf(out);
  if (!format || format->codec == Codec::kGif) {
    // When both options are given, the message names --crf.
    throw HostError(std::string(encoder.crf ? "--crf" : "--preset") +
                    " sets the video encoder of .mp4, .mkv and .webm files; " + out +
                    " is not one (PNG frames and .y4m are lossless, .gif has a palette)");
  }
  if (encoder.preset && !FindPreset(*encoder.preset)) {
    throw HostError("--preset \"" + *encoder.preset + "\" is not one of x264's: " + PresetNames());
  }
  // The limit depends on the codec: 60 passes for .webm but is refused for .mp4, whose highest is
  // 51.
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
  // Checked before the sink is built, so a bad option starts no process, and VideoArguments can
  // rely on a known preset.
  CheckEncoderOptions(path, options.encoder);
  return std::make_unique<FfmpegSink>(path, options, *format);
}

}  // namespace host
