#include "host/lib/audio_mix.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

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

// Told, as the mix goes, that every sample before this one is final.
using FinalUpTo = std::function<void(int64_t)>;

// Adds one piece's samples, with its gains, onto what the track holds there; after each chunk,
// the samples it added before `later_start` (where the pieces after it begin) are final.
void AddPiece(int fd, const AudioPiece& piece, ChildProcess& decoder, int64_t total,
              const AudioLayout& layout, int64_t later_start, const FinalUpTo& final_up_to) {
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
    if (final_up_to) final_up_to(std::min(piece.start + done, later_start));
    if (got < want) break;
  }
  const int status = decoder.Wait();
  const std::string reason = decoder.LastErrorLine();
  if (!ExitedCleanly(status) || !reason.empty()) {
    throw HostError(clip.where + ": the sound of " + clip.path + " is damaged or truncated" +
                    (reason.empty() ? "" : ": " + reason));
  }
}

bool AnySound(const std::vector<AudioPiece>& pieces, int64_t total) {
  bool any = false;
  for (const AudioPiece& piece : pieces) any = any || piece.clip->has_audio;
  return any && total > 0;
}

// Mixes every piece into the file `fd` (`total` samples of silence to begin with), in order.
void MixPieces(int fd, const std::vector<AudioPiece>& pieces, int64_t total,
               const AudioLayout& layout, const FinalUpTo& final_up_to) {
  // Where the pieces from i on begin: no sample before it changes once piece i - 1 is in.
  std::vector<int64_t> later_start(pieces.size() + 1, total);
  for (size_t i = pieces.size(); i-- > 0;) {
    later_start[i] = std::min(later_start[i + 1], std::max<int64_t>(pieces[i].start, 0));
  }
  // The next pieces' decoders start while one is mixed (each fills its pipe, then waits); the
  // pieces are still added in order, so the sums are the same.
  constexpr size_t kAhead = 4;
  std::vector<std::unique_ptr<ChildProcess>> decoders(pieces.size());
  size_t started = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    for (; started < pieces.size() && started <= i + kAhead; ++started) {
      decoders[started] = StartPieceDecoder(pieces[started], total, layout);
    }
    if (decoders[i]) {
      AddPiece(fd, pieces[i], *decoders[i], total, layout, later_start[i + 1], final_up_to);
    }
    decoders[i].reset();
    if (final_up_to) final_up_to(later_start[i + 1]);
  }
  if (final_up_to) final_up_to(total);
}

// Raised inside the mixer's thread when the encoder no longer reads its pipe.
struct ReaderGone {};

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
  // A pipe's reader goes first: a mixer still writing then stops.
  if (fd_ >= 0) close(fd_);
  mixer_.reset();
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

// The thread that mixes, and what it passes on: the mix's file, the pipe's write end, how far
// the pipe has got, and how the mix ended.
struct AudioTrack::Mixer {
  Mixer(const std::vector<AudioPiece>& mixed, int64_t samples, AudioLayout track_layout)
      : pieces(mixed), total(samples), layout(std::move(track_layout)) {}
  ~Mixer() {
    if (thread.joinable()) thread.join();
    if (file >= 0) close(file);
    if (write_end >= 0) close(write_end);
  }

  void Run() {
    // An encoder gone makes the writes fail with EPIPE rather than end the whole program, in
    // a host that did not ignore the signal.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    try {
      MixPieces(file, pieces, total, layout, [this](int64_t upto) { Send(upto); });
    } catch (const HostError&) {
      error = std::current_exception();
    } catch (const ReaderGone&) {
      // The encoder stopped: its own failure says why.
    }
    close(write_end);  // the encoder's end of the sound
    write_end = -1;
    ended.store(true, std::memory_order_release);
  }

  // The samples [sent, upto) from the file into the pipe.
  void Send(int64_t upto) {
    const size_t frame = size_t(layout.channels) * sizeof(float);
    while (sent < upto) {
      const int64_t count = std::min(upto - sent, kChunk * 4);
      const size_t size = size_t(count) * frame;
      if (pread(file, buffer.data(), size, off_t(sent * int64_t(frame))) != ssize_t(size)) {
        TrackFailed(errno ? errno : EIO);
      }
      for (size_t done = 0; done < size;) {
        const ssize_t n = write(write_end, buffer.data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw ReaderGone{};
        done += size_t(n);
      }
      sent += count;
    }
  }

  std::vector<AudioPiece> pieces;
  int64_t total;
  AudioLayout layout;
  int file = -1;
  int write_end = -1;
  int64_t sent = 0;
  std::vector<char> buffer;
  std::exception_ptr error;  // written by the thread before `ended`
  std::atomic<bool> ended{false};
  std::thread thread;
};

AudioTrack::AudioTrack(int fd, int64_t samples, AudioLayout layout)
    : fd_(fd), samples_(samples), layout_(std::move(layout)) {}

AudioTrack::AudioTrack(std::unique_ptr<Mixer> mixer, int64_t samples, AudioLayout layout)
    : fd_(-1), samples_(samples), layout_(std::move(layout)), mixer_(std::move(mixer)) {}

void AudioTrack::HandedOver() {
  if (!mixer_ || fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

void AudioTrack::CheckMix() const {
  if (mixer_ && mixer_->ended.load(std::memory_order_acquire) && mixer_->error) {
    std::rethrow_exception(mixer_->error);
  }
}

void AudioTrack::FinishMix() const {
  if (!mixer_) return;
  if (mixer_->thread.joinable()) mixer_->thread.join();
  if (mixer_->error) std::rethrow_exception(mixer_->error);
}

std::unique_ptr<AudioTrack> MixAudio(const std::vector<AudioPiece>& pieces, int64_t total) {
  if (!AnySound(pieces, total)) return nullptr;
  const AudioLayout layout = WidestLayout(pieces);
  auto track = std::make_unique<AudioTrack>(OpenTrackFile(total, layout.channels), total, layout);
  MixPieces(track->fd(), pieces, total, layout, nullptr);
  return track;
}

std::unique_ptr<AudioTrack> StartAudioMix(const std::vector<AudioPiece>& pieces, int64_t total) {
  if (!AnySound(pieces, total)) return nullptr;
  const AudioLayout layout = WidestLayout(pieces);
  auto mixer = std::make_unique<AudioTrack::Mixer>(pieces, total, layout);
  mixer->file = OpenTrackFile(total, layout.channels);
  mixer->buffer.resize(size_t(kChunk * 4 * layout.channels) * sizeof(float));
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) TrackFailed(errno);
  mixer->write_end = ends[1];
  // A deep pipe: the encoder takes a few seconds of sound at a time.
  fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
  AudioTrack::Mixer& running = *mixer;
  std::unique_ptr<AudioTrack> track(new AudioTrack(std::move(mixer), total, layout));
  track->fd_ = ends[0];
  running.thread = std::thread([&running] { running.Run(); });
  return track;
}

}  // namespace host
