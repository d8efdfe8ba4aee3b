#include "host/lib/audio_mix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/lib/child_process.h"
#include "host/lib/host_error.h"

namespace host {
namespace {

constexpr int64_t kChunk = 4096;  // samples per channel mixed at a time
constexpr double kQuarterTurn = 1.5707963267948966;

std::string Seconds(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

[[noreturn]] void TrackFailed(int error_number) {
  throw HostError(std::string("cannot write the mixed sound to a temporary file: ") +
                  std::strerror(error_number));
}

int OpenTrackFile(int64_t total, int32_t channels) {
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder && *folder ? folder : "/tmp") + "/mervo-sound-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) TrackFailed(errno);
  unlink(name.c_str());
  // Silence everywhere to begin with: a sparse file of zero samples.
  if (ftruncate(fd, off_t(total * channels * sizeof(float))) != 0) {
    const int error = errno;
    close(fd);
    TrackFailed(error);
  }
  return fd;
}

int64_t PieceLength(const AudioPiece& piece, int64_t total) {
  return std::min(piece.length, total - piece.start);
}

// ffmpeg decoding the piece's sound in the mix's layout, started ahead of its turn.
std::unique_ptr<ChildProcess> StartPieceDecoder(const AudioPiece& piece, int64_t total,
                                                const AudioLayout& layout) {
  const int64_t length = PieceLength(piece, total);
  if (!piece.clip->has_audio || length <= 0) return nullptr;
  ChildOptions options;
  options.read_stdout = true;
  std::vector<std::string> args = {"ffmpeg",
                                   "-hide_banner",
                                   "-loglevel",
                                   "error",
                                   "-nostdin",
                                   "-ss",
                                   Seconds(piece.in_ms / 1000.0),
                                   "-i",
                                   "file:" + piece.clip->path,
                                   "-map",
                                   "0:a:0",
                                   "-vn",
                                   "-t",
                                   Seconds(double(length) / kAudioRate)};
  const std::vector<std::string> to_layout = LayoutArguments(layout);
  args.insert(args.end(), to_layout.begin(), to_layout.end());
  args.insert(args.end(), {"-ar", std::to_string(kAudioRate), "-f", "f32le", "pipe:1"});
  return std::make_unique<ChildProcess>(FindProgram("ffmpeg"), args, options);
}

// Adds one piece's samples, with its gains, onto what the track holds there.
void AddPiece(int fd, const AudioPiece& piece, ChildProcess& decoder, int64_t total,
              const AudioLayout& layout) {
  const int32_t channels = layout.channels;
  const ClipInfo& clip = *piece.clip;
  const int64_t length = PieceLength(piece, total);
  std::vector<float> in(size_t(kChunk * channels)), mix(in.size());
  int64_t done = 0;
  while (done < length) {
    const int64_t want = std::min(kChunk, length - done);
    const size_t bytes = decoder.Read(in.data(), size_t(want) * channels * sizeof(float));
    const int64_t got = int64_t(bytes / (channels * sizeof(float)));
    if (got == 0) break;  // the sound ends before the clip's time does: silence after it
    const off_t at = off_t((piece.start + done) * channels * sizeof(float));
    const size_t size = size_t(got) * channels * sizeof(float);
    if (pread(fd, mix.data(), size, at) != ssize_t(size)) TrackFailed(errno ? errno : EIO);
    for (int64_t i = 0; i < got; ++i) {
      const float gain = PieceGain(piece, done + i);
      for (int32_t c = 0; c < channels; ++c) {
        mix[size_t(i * channels + c)] += gain * in[size_t(i * channels + c)];
      }
    }
    if (pwrite(fd, mix.data(), size, at) != ssize_t(size)) TrackFailed(errno ? errno : EIO);
    done += got;
    if (got < want) break;
  }
  const int status = decoder.Wait();
  const std::string reason = decoder.LastErrorLine();
  if (!ExitedCleanly(status) || !reason.empty()) {
    throw HostError(clip.where + ": the sound of " + clip.path + " is damaged or truncated" +
                    (reason.empty() ? "" : ": " + reason));
  }
}

}  // namespace

int64_t AudioSampleOf(int64_t frame, FrameRate fps) {
  return frame * kAudioRate * fps.den / fps.num;
}

float PieceGain(const AudioPiece& piece, int64_t i) {
  double gain = 1.0;
  if (i < piece.fade_in) gain *= std::sin(kQuarterTurn * (double(i) + 0.5) / double(piece.fade_in));
  const int64_t from_end = piece.length - 1 - i;
  if (from_end < piece.fade_out) {
    gain *= std::sin(kQuarterTurn * (double(from_end) + 0.5) / double(piece.fade_out));
  }
  return float(gain);
}

AudioTrack::~AudioTrack() {
  close(fd_);
}

AudioLayout WidestLayout(const std::vector<AudioPiece>& pieces) {
  AudioLayout widest{0, ""};
  for (const AudioPiece& piece : pieces) {
    const ClipInfo& clip = *piece.clip;
    if (!clip.has_audio || clip.audio_channels <= widest.channels) continue;
    widest = AudioLayout{clip.audio_channels, clip.channel_layout};
  }
  if (widest.channels <= 0) return AudioLayout{};
  // A stream that names no layout: ffmpeg's usual one for its channels.
  if (widest.name.empty() && widest.channels <= 2)
    widest.name = widest.channels == 1 ? "mono" : "stereo";
  return widest;
}

std::vector<std::string> LayoutArguments(const AudioLayout& layout) {
  if (layout.name.empty()) return {"-ac", std::to_string(layout.channels)};
  return {"-ch_layout", layout.name};
}

std::unique_ptr<AudioTrack> MixAudio(const std::vector<AudioPiece>& pieces, int64_t total) {
  bool any = false;
  for (const AudioPiece& piece : pieces) any = any || piece.clip->has_audio;
  if (!any || total <= 0) return nullptr;
  const AudioLayout layout = WidestLayout(pieces);
  auto track = std::make_unique<AudioTrack>(OpenTrackFile(total, layout.channels), total, layout);
  // The next pieces' decoders start while one is mixed (each fills its pipe, then waits); the
  // pieces are still added in order, so the sums are the same.
  constexpr size_t kAhead = 4;
  std::vector<std::unique_ptr<ChildProcess>> decoders(pieces.size());
  size_t started = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    for (; started < pieces.size() && started <= i + kAhead; ++started) {
      decoders[started] = StartPieceDecoder(pieces[started], total, layout);
    }
    if (decoders[i]) AddPiece(track->fd(), pieces[i], *decoders[i], total, layout);
    decoders[i].reset();
  }
  return track;
}

}  // namespace host
