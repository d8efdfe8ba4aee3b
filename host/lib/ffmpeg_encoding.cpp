/*
 * Holds the tables that tie a file extension to a muxer, codecs and default quality, and turns
 * their rows into pieces of an ffmpeg command line. FormatOf picks the row for a path;
 * VideoArguments and SoundCodecArguments combine it with the user's options or the sound's layout,
 * and the caller joins the pieces in the order ffmpeg needs. FormatOf and FindPreset answer
 * pointers into static tables, which the caller must not free, or null when nothing matches.
 */
#include "host/lib/ffmpeg_encoding.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "host/lib/audio_mix.h"

namespace host {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

}  // namespace

const Format* FormatOf(const std::string& path) {
  static const std::vector<Format> formats = {
      {".mp4", "mp4", Codec::kX264, {"-movflags", "+faststart"}, true, "aac", 96},
      {".mkv", "matroska", Codec::kX264, {}, true, "aac", 96},
      {".webm", "webm", Codec::kVp9, {}, true, "libopus", 64},
      {".gif", "gif", Codec::kGif, {"-loop", "0"}, false},
  };
  // The last extension counts, in any case: "a.b.MP4" gives ".mp4". A path without one gives "",
  // which matches no row.
  const std::string extension = Lower(std::filesystem::path(path).extension().string());
  for (const Format& format : formats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

namespace {

// The first column is the name the user gives and the x264 preset itself. The last two rows share
// speed 0 and differ for VP9 by deadline alone.
constexpr Preset kPresets[] = {
    {"ultrafast", "realtime", 8}, {"superfast", "realtime", 7}, {"veryfast", "realtime", 6},
    {"faster", "good", 5},        {"fast", "good", 4},          {"medium", "good", 3},
    {"slow", "good", 2},          {"slower", "good", 1},        {"veryslow", "good", 0},
    {"placebo", "best", 0},
};
constexpr const char* kDefaultPreset = "fast";
constexpr int kDefaultX264Crf = 18, kDefaultVp9Crf = 32;

}  // namespace

const Preset* FindPreset(const std::string& name) {
  // The match is exact, upper and lower case included.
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

const char* EncodedPixelFormat(const Format& format) {
  return format.codec == Codec::kGif ? "" : "yuv420p";
}

std::vector<std::string> VideoArguments(const Format& format, const EncoderOptions& encoder) {
  // The result is used without a null test, so a preset given here must be in kPresets. OpenFfmpeg
  // has CheckEncoderOptions refuse other names first, and the default must stay one of the table's
  // names.
  const Preset& preset = *FindPreset(encoder.preset.value_or(kDefaultPreset));
  std::vector<std::string> args;
  switch (format.codec) {
    case Codec::kX264:
      args = {"-c:v",     "libx264",
              "-preset",  preset.x264,
              "-crf",     std::to_string(encoder.crf.value_or(kDefaultX264Crf)),
              "-pix_fmt", EncodedPixelFormat(format)};
      break;
    case Codec::kVp9:
      // A bit rate of 0 makes libvpx-vp9 work by constant quality; otherwise the crf would be just
      // a bound under a target bit rate.
      args = {"-c:v",      "libvpx-vp9",
              "-crf",      std::to_string(encoder.crf.value_or(kDefaultVp9Crf)),
              "-b:v",      "0",
              "-deadline", preset.vp9_deadline,
              "-cpu-used", std::to_string(preset.vp9_speed),
              "-row-mt",   "1",
              "-pix_fmt",  EncodedPixelFormat(format)};
      break;
    case Codec::kGif:
      // The frames are split in two: one copy yields the palette [p], the other is drawn with it.
      // The crf and preset play no part here.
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
  // Even an empty value counts as set. Adding ours then would replace the user's, as
  // EnvironmentWith drops a variable of the same name.
  if (std::getenv("GLIBC_TUNABLES")) return {};
  return {
      "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold="
      "268435456"};
}

std::vector<std::string> SoundInputArguments(const AudioTrack& sound, int fd) {
  // Raw samples carry no header, so format, rate and layout must be told, and before "-i", as
  // ffmpeg applies options to the input that follows them.
  std::vector<std::string> args = {"-f", "f32le", "-ar", std::to_string(kAudioRate)};
  const std::vector<std::string> layout = LayoutArguments(sound.layout());
  args.insert(args.end(), layout.begin(), layout.end());
  args.insert(args.end(), {"-i", "pipe:" + std::to_string(fd)});
  return args;
}

std::vector<std::string> SoundCodecArguments(const Format& format, const AudioTrack& sound) {
  // The rate grows with the channels: two at 96 give "192k".
  const int32_t kbits = format.sound_kbits_per_channel * sound.layout().channels;
  return {"-c:a", format.sound, "-b:a", std::to_string(kbits) + "k"};
}

}  // namespace host
