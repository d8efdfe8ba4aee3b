// The sound of a movie: each clip's sound placed where the clip plays, faded in and out with
// equal power over the transitions beside it (so two uncorrelated sounds crossing keep their
// loudness), silence under still pictures. The mix keeps the clips' channel layout: mono stays
// mono, and clips of several layouts meet in the widest of them. Mixed before the frames are
// rendered into an unnamed temporary file of 32-bit float samples, which the encoder reads while
// the frames are piped to it: memory stays at a few thousand samples, whatever the length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/lib/frame_rate.h"
#include "host/lib/video_source.h"

namespace host {

constexpr int32_t kAudioRate = 48000;

// The mix's channels: how many, and ffmpeg's name of their layout ("mono", "stereo", "5.1").
struct AudioLayout {
  int32_t channels = 2;
  std::string name = "stereo";
};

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
  AudioTrack(int fd, int64_t samples, AudioLayout layout)
      : fd_(fd), samples_(samples), layout_(std::move(layout)) {}
  ~AudioTrack();
  AudioTrack(const AudioTrack&) = delete;
  AudioTrack& operator=(const AudioTrack&) = delete;
  // Raw f32le samples, the layout's channels interleaved at kAudioRate, from offset 0.
  int fd() const { return fd_; }
  int64_t samples() const { return samples_; }
  const AudioLayout& layout() const { return layout_; }

 private:
  int fd_;
  int64_t samples_;
  AudioLayout layout_;
};

// The widest layout of the clips with sound (the first of the most channels); stereo if none.
AudioLayout WidestLayout(const std::vector<AudioPiece>& pieces);

// ffmpeg's arguments that set a stream's channels to the layout: its name where known.
std::vector<std::string> LayoutArguments(const AudioLayout& layout);

// Mixes the pieces of clips that have sound into `total` samples; null when none has any.
// Raises HostError naming the clip when its sound cannot be decoded.
std::unique_ptr<AudioTrack> MixAudio(const std::vector<AudioPiece>& pieces, int64_t total);

}  // namespace host
