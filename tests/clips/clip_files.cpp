/*
 * Drives ffmpeg and ffprobe as child processes and turns what they produce into values a test can
 * compare. Making a clip builds an argument list and judges success by how the child exits. The
 * probing and sound readers go by the captured output alone, so a child that prints nothing gives
 * an empty string or no samples.
 */
#include "tests/clips/clip_files.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "host/lib/child_process.h"
#include "host/lib/image_files.h"

namespace host::testing {

bool HaveFfmpeg() {
  return !FindProgram("ffmpeg").empty() && !FindProgram("ffprobe").empty();
}

bool Ffmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess ffmpeg(FindProgram("ffmpeg"), argv, {});
  return ExitedCleanly(ffmpeg.Wait());
}

void MakeClip(const std::string& path, int width, int height, int fps, int frames, int tag,
              int pitch) {
  const std::string seconds = std::to_string(double(frames) / fps);
  // N is the filter's own frame counter, from 0, so frame 300 gets red 44.
  const std::string video = "color=black:s=" + std::to_string(width) + "x" +
                            std::to_string(height) + ":r=" + std::to_string(fps) +
                            ",geq=r='mod(N,256)':g='" + std::to_string(tag) + "':b=0";
  std::vector<std::string> args = {"-f", "lavfi", "-i", video};
  if (pitch > 0) {
    // The tone is a second input with its own length, because the frame limit below stops only the
    // video: 60 frames at 30 fps give 2 s. Without it the file has no audio stream at all.
    args.insert(args.end(),
                {"-f", "lavfi", "-i", "sine=f=" + std::to_string(pitch) + ":r=48000:d=" + seconds,
                 "-c:a", "pcm_s16le"});
  }
  args.insert(args.end(), {"-frames:v", std::to_string(frames), "-c:v", "ffv1", path});
  if (!Ffmpeg(args)) throw std::runtime_error("ffmpeg could not make " + path);
}

namespace {

std::string Probe(const std::string& path, const std::string& type, const std::string& entry) {
  ChildOptions options;
  options.read_stdout = true;
  // The first letter of the type makes the stream selector: "video" becomes "v:0". The output
  // format drops section wrappers and keys, leaving the bare value.
  ChildProcess probe(FindProgram("ffprobe"),
                     {"ffprobe", "-v", "error", "-select_streams", type.substr(0, 1) + ":0",
                      "-show_entries", "stream=" + entry, "-of", "default=nw=1:nk=1", path},
                     options);
  // Drained before the wait, as a child blocked on a full pipe would never exit.
  std::string text = probe.ReadAll();
  probe.Wait();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

double StreamDuration(const std::string& path, const std::string& type) {
  const std::string text = Probe(path, type, "duration");
  // ffprobe prints N/A when it knows no duration for the stream.
  return text.empty() || text == "N/A" ? -1.0 : std::atof(text.c_str());
}

std::string StreamCodec(const std::string& path, const std::string& type) {
  return Probe(path, type, "codec_name");
}

std::string StreamEntry(const std::string& path, const std::string& type,
                        const std::string& entry) {
  return Probe(path, type, entry);
}

std::vector<Picture> ReadFrames(const std::string& folder) {
  std::vector<Picture> frames;
  for (int i = 0;; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/%04d.png", i);
    // The first missing number ends the list, so frames after a gap and names such as final.png
    // are left out.
    if (!std::filesystem::exists(folder + name)) break;
    frames.push_back(ReadPicture(folder + name, "frame"));
  }
  return frames;
}

std::vector<float> ReadSound(const std::string& path) {
  ChildOptions options;
  options.read_stdout = true;
  ChildProcess ffmpeg(FindProgram("ffmpeg"),
                      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", path, "-map", "0:a:0",
                       "-ac", "2", "-ar", "48000", "-f", "f32le", "pipe:1"},
                      options);
  const std::string bytes = ffmpeg.ReadAll();
  ffmpeg.Wait();
  // Each stereo pair is 8 bytes, left sample first; an incomplete pair at the end is dropped.
  std::vector<float> left(bytes.size() / 8);
  for (size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], bytes.data() + 8 * i, 4);
  return left;
}

double Rms(const std::vector<float>& samples, double from, double to) {
  // From 0.2 to 0.8 s covers samples 9600 to 38399. The end is clamped to the sound's length, and
  // an empty range gives 0 instead of dividing by zero.
  const size_t first = size_t(from * 48000), last = std::min(samples.size(), size_t(to * 48000));
  double sum = 0;
  for (size_t i = first; i < last; ++i) sum += double(samples[i]) * samples[i];
  return last > first ? std::sqrt(sum / double(last - first)) : 0.0;
}

}  // namespace host::testing
