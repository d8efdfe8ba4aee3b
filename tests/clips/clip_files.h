// Test clips made with ffmpeg, and what the tests read back from the program's outputs: the
// frame number each output frame shows, a stream's duration, the samples of the sound.
#pragma once

#include <string>
#include <vector>

#include "host/lib/picture.h"

namespace host::testing {

// True when ffmpeg and ffprobe are on PATH.
bool HaveFfmpeg();

// A lossless clip (FFV1 in Matroska) of `frames` frames at `fps`, WxH, in which every pixel of
// frame n has red n (mod 256) and green `tag`; with a sine tone of `pitch` Hz for its length
// when `pitch` > 0. Raises on failure.
void MakeClip(const std::string& path, int width, int height, int fps, int frames, int tag,
              int pitch);

// Runs ffmpeg with these arguments after "-hide_banner -loglevel error -y"; true on success.
bool Ffmpeg(const std::vector<std::string>& args);

// The duration ffprobe gives for the first stream of `type` ("video", "audio"), in seconds,
// or a negative number when there is none.
double StreamDuration(const std::string& path, const std::string& type);
// The codec name of the first stream of `type`, or "".
std::string StreamCodec(const std::string& path, const std::string& type);
// Any other entry of the first stream of `type` as ffprobe prints it ("r_frame_rate",
// "channels", "channel_layout"), or "".
std::string StreamEntry(const std::string& path, const std::string& type, const std::string& entry);

// The numbered PNG frames of a folder (0000.png, 0001.png, ...), in order.
std::vector<Picture> ReadFrames(const std::string& folder);

// The left channel of the sound, decoded at 48 kHz.
std::vector<float> ReadSound(const std::string& path);

// The root mean square of samples [from, to) seconds.
double Rms(const std::vector<float>& samples, double from, double to);

inline int RedAt(const Picture& picture, int x, int y) {
  return int(RedOf(picture.At(x, y)));
}

}  // namespace host::testing
