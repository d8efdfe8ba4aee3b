// The sound of a movie: each clip's sound placed where the clip plays, faded in and out with
// equal power over the transitions beside it (so two uncorrelated sounds crossing keep their
// loudness), silence under still pictures. The mix keeps the clips' channel layout: mono stays
// mono, and clips of several layouts meet in the widest of them. Mixed into an unnamed temporary
// file of 32-bit float samples, which the encoder reads while the frames are piped to it: memory
// stays at a few thousand samples, whatever the length. Either the whole mix is made before the
// encoder starts, or it is made on a thread of its own while the encoder already runs, each
// stretch of samples passed to it through a pipe once no later clip adds to it.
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
  // The whole mix in the file `fd`.
  AudioTrack(int fd, int64_t samples, AudioLayout layout);
  ~AudioTrack();
  AudioTrack(const AudioTrack&) = delete;
  AudioTrack& operator=(const AudioTrack&) = delete;
  // Raw f32le samples, the layout's channels interleaved at kAudioRate: a file, read from
  // offset 0, or the read end of the pipe a mix still being made is written into.
  int fd() const { return fd_; }
  int64_t samples() const { return samples_; }
  const AudioLayout& layout() const { return layout_; }
  bool streamed() const { return mixer_ != nullptr; }

  // The encoder has started with its own copy of the pipe: ours closes, so that a mix whose
  // encoder stops early stops too (its writes fail) instead of waiting for a reader.
  void HandedOver();
  // Raises the mix's HostError (a clip whose sound cannot be decoded) if it has failed yet.
  void CheckMix() const;
  // Waits until the whole mix is in the pipe, then raises its HostError if it failed.
  void FinishMix() const;

 private:
  friend std::unique_ptr<AudioTrack> StartAudioMix(const std::vector<AudioPiece>& pieces,
                                                   int64_t total);
  struct Mixer;
  AudioTrack(std::unique_ptr<Mixer> mixer, int64_t samples, AudioLayout layout);

  int fd_;
  int64_t samples_;
  AudioLayout layout_;
  std::unique_ptr<Mixer> mixer_;
};

// The widest layout of the clips with sound (the first of the most channels); stereo if none.
AudioLayout WidestLayout(const std::vector<AudioPiece>& pieces);

// ffmpeg's arguments that set a stream's channels to the layout: its name where known.
std::vector<std::string> LayoutArguments(const AudioLayout& layout);

// Mixes the pieces of clips that have sound into `total` samples; null when none has any.
// Raises HostError naming the clip when its sound cannot be decoded.
std::unique_ptr<AudioTrack> MixAudio(const std::vector<AudioPiece>& pieces, int64_t total);

// The same mix, made on a thread while the caller starts an encoder on the track's pipe; its
// samples are the same bytes MixAudio's file holds. The caller hands the pipe over (HandedOver)
// and asks FinishMix before it trusts the encoder's output.
std::unique_ptr<AudioTrack> StartAudioMix(const std::vector<AudioPiece>& pieces, int64_t total);

}  // namespace host
