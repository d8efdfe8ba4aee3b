// What the ffmpeg program is told to write each video format: its muxer, the video encoder's
// arguments for the user's quality and speed, and the sound's encoder. Shared by the sink that
// pipes every frame and the one that joins clip stretches inside ffmpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/frame_sink.h"

namespace host {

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

// The format OUT's extension names, or null.
const Format* FormatOf(const std::string& path);

// x264's presets, fastest first, and VP9's nearest: its deadline and cpu-used speed.
struct Preset {
  const char* x264;
  const char* vp9_deadline;
  int vp9_speed;
};
const Preset* FindPreset(const std::string& name);
std::string PresetNames();

constexpr int kMostX264Crf = 51, kMostVp9Crf = 63;

// The pixel format the format's video encoder is given ("yuv420p"), or "" for GIF's palette.
const char* EncodedPixelFormat(const Format& format);

// The video encoder and its settings (for GIF, its palette filter graph), then the format's own.
std::vector<std::string> VideoArguments(const Format& format, const EncoderOptions& encoder);

// What the encoder's environment adds (see the definition).
std::vector<std::string> EncoderEnvironment();

// The mixed sound as an input of the encoder, read from its file descriptor `fd`.
std::vector<std::string> SoundInputArguments(const AudioTrack& sound, int fd);

// The sound's encoder and bit rate for the format.
std::vector<std::string> SoundCodecArguments(const Format& format, const AudioTrack& sound);

}  // namespace host
