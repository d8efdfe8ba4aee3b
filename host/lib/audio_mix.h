// The sound of a movie: each clip's sound placed where the clip plays, faded in and out with
// equal power over the transitions beside it (so two uncorrelated sounds crossing keep their
// loudness), silence under still pictures. Mixed before the frames are rendered into an unnamed
// temporary file of 32-bit float stereo samples, which the encoder reads while the frames are
// piped to it: memory stays at a few thousand samples, whatever the length.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/lib/frame_rate.h"
#include "host/lib/video_source.h"

namespace host {

constexpr int32_t kAudioRate = 48000;
constexpr int32_t kAudioChannels = 2;

// Where the sound of output frame `frame` starts, at `fps` frames a second.
int64_t AudioSampleOf(int64_t frame, FrameRate fps);

// One clip's sound in the output, in samples (per channel) of the output's time.
struct AudioPiece {
  const ClipInfo* clip = nullptr;
  int64_t in_ms = 0;  // where in the clip the sound starts
  int64_t start = 0;  // where in the output
  int64_t length = 0;
  int64_t fade_in = 0;   // the first samples rise from silence...
  int64_t fade_out = 0;  // ... and the last fall to it, on quarter sine waves
};

// The equal-power gain of sample `i` of a piece.
float PieceGain(const AudioPiece& piece, int64_t i);

class AudioTrack {
 public:
  AudioTrack(int fd, int64_t samples) : fd_(fd), samples_(samples) {}
  ~AudioTrack();
  AudioTrack(const AudioTrack&) = delete;
  AudioTrack& operator=(const AudioTrack&) = delete;
  // Raw f32le samples, kAudioChannels interleaved at kAudioRate, from offset 0.
  int fd() const { return fd_; }
  int64_t samples() const { return samples_; }

 private:
  int fd_;
  int64_t samples_;
};

// Mixes the pieces of clips that have sound into `total` samples; null when none has any.
// Raises HostError naming the clip when its sound cannot be decoded.
std::unique_ptr<AudioTrack> MixAudio(const std::vector<AudioPiece>& pieces, int64_t total);

}  // namespace host
