#include "host/lib/video_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "host/lib/child_process.h"
#include "host/lib/fit.h"
#include "host/lib/host_error.h"
#include "host/lib/input_file.h"
#include "host/lib/memory_budget.h"

namespace host {

// A plain file as it is now: the same path names another file, or a changed one, once any of
// these differs.
struct FileIdentity {
  dev_t device;
  ino_t inode;
  off_t size;
  int64_t modified_ns;
  int64_t changed_ns;  // its inode: permissions, links
  bool operator==(const FileIdentity&) const = default;
};

namespace {

// Frames stamped up to this late still count as on time: Matroska and others round timestamps
// to the millisecond, so a 30 fps clip's frame 2 is stamped 67 ms, after its 66.7 ms.
constexpr double kLateSeconds = 0.001;

std::string Seconds(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

// ffmpeg reads a name starting with "-" as an option and "name:" as a protocol; "file:" makes
// every name a plain file.
std::string FileArgument(const std::string& path) {
  return "file:" + path;
}

std::string Program(const std::string& name, const ClipInfo& clip) {
  const std::string program = FindProgram(name);
  if (program.empty()) {
    throw HostError(clip.where + ": cannot read the video " + clip.path + ": the " + name +
                    " program is not installed (install the Debian package \"ffmpeg\")");
  }
  return program;
}

[[noreturn]] void Unreadable(const ClipInfo& clip, const std::string& why) {
  throw HostError(clip.where + ": " + clip.path + " " + why);
}

// ffmpeg's arguments that decode the clip's first video stream to 32-bit rows on stdout,
// timestamps kept as the file has them, so that filters can pick frames by them.
std::vector<std::string> DecodeArguments(const ClipInfo& clip, int64_t seek_ms,
                                         const std::string& filter) {
  return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-copyts", "-noaccurate_seek",
          "-ss", Seconds(seek_ms / 1000.0), "-i", FileArgument(clip.path), "-map", "0:v:0", "-an",
          "-sn", "-vf", filter + "," + ThreadedScaleFilter() + ",format=bgr0",
          // Each frame in one write, not in 32 KB pieces.
          "-avioflags", "direct", "-f", "rawvideo", "-pix_fmt", "bgr0", "pipe:1"};
}

std::unique_ptr<ChildProcess> StartDecoder(const ClipInfo& clip, int64_t seek_ms,
                                           const std::string& filter) {
  ChildOptions options;
  options.read_stdout = true;
  return std::make_unique<ChildProcess>(Program("ffmpeg", clip),
                                        DecodeArguments(clip, seek_ms, filter), options);
}

// ffmpeg leaves the fourth byte of bgr0 undefined (255 from a YUV clip); stage pictures hold 0.
bool ReadFrame(ChildProcess& decoder, Picture& frame) {
  const size_t bytes = frame.pixels.size() * sizeof(uint32_t);
  if (decoder.Read(frame.pixels.data(), bytes) != bytes) return false;
  DropAlpha(frame);
  return true;
}

// ffmpeg decodes what it can of a damaged or truncated file and says so only on stderr.
void CheckDecoderEnded(ChildProcess& decoder, const ClipInfo& clip) {
  const int status = decoder.Wait();
  const std::string reason = decoder.LastErrorLine();
  if (!ExitedCleanly(status) || !reason.empty()) {
    Unreadable(clip, "is damaged or truncated" + (reason.empty() ? "" : ": " + reason));
  }
}

const Picture& Fitted(const ClipInfo& clip, const Picture& decoded, Picture& fitted) {
  if (decoded.width == fitted.width && decoded.height == fitted.height) return decoded;
  FitToStageInto(decoded, fitted, clip.where + " " + clip.path);
  return fitted;
}

bool Rotated(const nlohmann::json& stream) {
  int rotation = 0;
  if (stream.contains("side_data_list")) {
    for (const auto& side : stream["side_data_list"]) {
      if (side.contains("rotation") && side["rotation"].is_number()) {
        rotation = side["rotation"].get<int>();
      }
    }
  }
  if (stream.contains("tags") && stream["tags"].contains("rotate")) {
    rotation = std::atoi(stream["tags"]["rotate"].get<std::string>().c_str());
  }
  return std::abs(rotation) % 180 == 90;
}

double NumberOf(const nlohmann::json& object, const char* key) {
  if (!object.contains(key)) return NAN;
  const auto& value = object[key];
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return std::atof(value.get<std::string>().c_str());
  return NAN;
}

}  // namespace

bool IsPictureFile(const std::string& path) {
  // A picture's own name says so even when its bytes are wrong: the picture reader says why.
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* picture : {".png", ".jpg", ".jpeg", ".bmp"}) {
    if (extension == picture) return true;
  }
  // Anything but a file is judged by its name alone: reading a named pipe would wait for ever.
  // A missing video is then reported as a video that cannot be read, not as a picture.
  if (!IsRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // the picture reader says why it cannot be read
  unsigned char head[4] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const bool png = head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
  const bool jpeg = head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
  const bool bmp = head[0] == 'B' && head[1] == 'M';
  return png || jpeg || bmp;
}

namespace {

// ffprobe started on the clip, its answer read by ReadProbe.
std::unique_ptr<ChildProcess> StartProbe(const ClipInfo& clip) {
  CheckInputFile(clip.path, clip.where);  // ffprobe would wait for ever on a named pipe
  ChildOptions options;
  options.read_stdout = true;
  return std::make_unique<ChildProcess>(
      Program("ffprobe", clip),
      std::vector<std::string>{"ffprobe", "-v", "error", "-show_entries",
                               "format=format_name,duration,start_time:stream=codec_type,width,"
                               "height,pix_fmt,color_space,color_range,channels,channel_layout:"
                               "stream_tags=rotate:stream_side_data=rotation",
                               "-of", "json", FileArgument(clip.path)},
      options);
}

ClipInfo ReadProbe(ChildProcess& probe, ClipInfo clip) {
  const std::string text = probe.ReadAll();
  if (!ExitedCleanly(probe.Wait())) {
    const std::string reason = probe.LastErrorLine();
    Unreadable(clip, "is not a video ffmpeg can read" + (reason.empty() ? "" : ": " + reason));
  }
  const nlohmann::json info = nlohmann::json::parse(text, nullptr, false);
  if (info.is_discarded() || !info.contains("streams")) Unreadable(clip, "is not a video");
  // ffmpeg shows any text file as a terminal animation: not what anyone means by a video.
  if (info.contains("format") && info["format"].value("format_name", "") == "tty") {
    Unreadable(clip, "is not a video (it reads as text)");
  }
  const nlohmann::json* video = nullptr;
  for (const auto& stream : info["streams"]) {
    const std::string type = stream.value("codec_type", "");
    if (type == "video" && !video) video = &stream;
    if (type == "audio" && !clip.has_audio) {
      // The first sound stream, the one that plays.
      clip.has_audio = true;
      clip.audio_channels = stream.value("channels", 0);
      clip.channel_layout = stream.value("channel_layout", "");
    }
  }
  if (!video) {
    Unreadable(clip, clip.has_audio ? "has no picture, only sound" : "holds no video stream");
  }
  clip.pixel_format = video->value("pix_fmt", "unknown");
  clip.color_space = video->value("color_space", "unknown");
  clip.color_range = video->value("color_range", "unknown");
  clip.width = video->value("width", 0);
  clip.height = video->value("height", 0);
  if (Rotated(*video)) std::swap(clip.width, clip.height);
  const double duration = info.contains("format") ? NumberOf(info["format"], "duration") : NAN;
  const double start = info.contains("format") ? NumberOf(info["format"], "start_time") : NAN;
  if (clip.width <= 0 || clip.height <= 0) Unreadable(clip, "has no frame size");
  if (!(duration > 0)) Unreadable(clip, "is empty (no duration)");
  clip.duration_ms = int64_t(std::floor(duration * 1000.0));
  clip.start_seconds = std::isfinite(start) ? start : 0.0;
  CheckFits(clip.where + " " + clip.path, clip.width, clip.height, kPictureBytesPerPixel);
  return clip;
}

std::unique_ptr<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  return std::make_unique<FileIdentity>(
      FileIdentity{info.st_dev, info.st_ino, info.st_size,
                   int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                   int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec});
}

// What the probes of this process found, each kept while its file stays as it was: a command
// that probes a clip for one reason (the stage's size) and again with the others does not wait
// for ffprobe twice. A file is found by what it is, not by its name: a movie names its clips
// from its own folder. Only readable clips are kept; a refusal is probed anew each time.
class ProbeMemory {
 public:
  std::optional<ClipInfo> Find(const std::string& path, const std::string& where) {
    const std::unique_ptr<FileIdentity> now = IdentityOf(path);
    if (!now) return std::nullopt;
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = known_.find({now->device, now->inode});
    if (found == known_.end() || !(found->second.first == *now)) return std::nullopt;
    ClipInfo clip = found->second.second;
    clip.path = path;
    clip.where = where;
    return clip;
  }

  void Keep(const FileIdentity& identity, const ClipInfo& clip) {
    const std::lock_guard<std::mutex> lock(mutex_);
    known_.insert_or_assign({identity.device, identity.inode}, std::make_pair(identity, clip));
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<dev_t, ino_t>, std::pair<FileIdentity, ClipInfo>> known_;
};

ProbeMemory& Probed() {
  static ProbeMemory memory;
  return memory;
}

}  // namespace

ClipInfo ProbeClip(const std::string& path, const std::string& where) {
  return ClipProber({{path, where}}).Next();
}

ClipProber::ClipProber(std::vector<std::pair<std::string, std::string>> clips)
    : clips_(std::move(clips)),
      probes_(clips_.size()),
      refused_(clips_.size()),
      known_(clips_.size()),
      identities_(clips_.size()) {
  StartAhead();
}

ClipProber::~ClipProber() = default;

void ClipProber::StartAhead() {
  // A few probes at a time: most of each one's time is ffprobe starting.
  constexpr size_t kAhead = 8;
  for (; started_ < clips_.size() && started_ < next_ + kAhead; ++started_) {
    ClipInfo clip;
    clip.path = clips_[started_].first;
    clip.where = clips_[started_].second;
    known_[started_] = Probed().Find(clip.path, clip.where);
    if (known_[started_]) continue;
    // Taken before the probe reads the file: a file changed while it is probed is not known.
    identities_[started_] = IdentityOf(clip.path);
    try {
      probes_[started_] = StartProbe(clip);
    } catch (const HostError&) {
      refused_[started_] = std::current_exception();  // raised in its turn
    }
  }
}

ClipInfo ClipProber::Next() {
  if (next_ >= clips_.size()) throw HostError("no clip left to probe");
  const size_t i = next_++;
  StartAhead();
  if (refused_[i]) std::rethrow_exception(refused_[i]);
  if (known_[i]) return *known_[i];
  ClipInfo clip;
  clip.path = clips_[i].first;
  clip.where = clips_[i].second;
  const std::unique_ptr<ChildProcess> probe = std::move(probes_[i]);
  clip = ReadProbe(*probe, std::move(clip));
  if (identities_[i]) Probed().Keep(*identities_[i], clip);
  return clip;
}

int64_t GridFrameOf(int64_t elapsed_ms, FrameRate fps) {
  // The last k with k * 1000 * den < (elapsed + 1) * num.
  return ((elapsed_ms + 1) * fps.num - 1) / (int64_t(1000) * fps.den);
}

Picture ClipFrameAt(const ClipInfo& clip, int64_t at_ms, int32_t stage_width,
                    int32_t stage_height) {
  // From the key frame before, every frame up to the wanted time; the last one read wins.
  at_ms = std::min(at_ms, clip.duration_ms);
  const int64_t seek_ms = std::max<int64_t>(0, std::min(at_ms, clip.duration_ms - 1000));
  const std::string end = Seconds(clip.start_seconds + at_ms / 1000.0 + kLateSeconds + 0.0000005);
  const std::unique_ptr<ChildProcess> decoder = StartDecoder(clip, seek_ms, "trim=end=" + end);
  Picture latest(clip.width, clip.height), next(clip.width, clip.height);
  bool any = false;
  while (ReadFrame(*decoder, next)) {
    std::swap(latest, next);
    any = true;
  }
  CheckDecoderEnded(*decoder, clip);
  if (!any) Unreadable(clip, "has no frame at " + std::to_string(at_ms) + " ms");
  return FitToStage(latest, stage_width, stage_height, clip.where + " " + clip.path);
}

std::string ClipGridFilter(const ClipInfo& clip, int64_t in_ms, FrameRate fps) {
  // The fps filter gives, for output frame k, the latest frame at or before start + k / fps;
  // the frames move earlier by the lateness allowed (moving the grid instead would cut the
  // clip's last frame off at its end). Its grid is anchored at the start time whatever the
  // seek, so a decoder that seeks later gives the same frames from there on.
  return "setpts=PTS-" + Seconds(kLateSeconds) + "/TB,fps=" + fps.Text() +
         ":round=up:start_time=" + Seconds(clip.start_seconds + in_ms / 1000.0);
}

int64_t GridSeekMs(int64_t in_ms, int64_t first_index, FrameRate fps) {
  // The seek lands on a key frame at or before this time, so on or before the latest frame at
  // or before it, the one showing there: the same reasoning as a decoder opened at the in-point.
  return in_ms + fps.MsOfFrame(first_index);
}

VideoSource::VideoSource(const ClipInfo& clip, int64_t in_ms, FrameRate fps, int32_t stage_width,
                         int32_t stage_height, int64_t first_index)
    : clip_(clip),
      in_ms_(in_ms),
      fps_(fps),
      first_index_(first_index),
      decoded_(clip.width, clip.height),
      fitted_(stage_width, stage_height),
      index_(first_index - 1) {
  if (in_ms >= clip.duration_ms) {
    Unreadable(clip, "is " + std::to_string(clip.duration_ms) + " ms long: the in-point " +
                         std::to_string(in_ms) + " ms is past its end");
  }
  std::string filter = ClipGridFilter(clip, in_ms, fps);
  // The frames before the window are dropped before they are converted.
  if (first_index > 0) filter += ",trim=start_frame=" + std::to_string(first_index);
  decoder_ = StartDecoder(clip, GridSeekMs(in_ms, first_index, fps), filter);
}

VideoSource::~VideoSource() = default;

bool VideoSource::ReadNext() {
  if (ended_) return false;
  if (ReadFrame(*decoder_, decoded_)) return true;
  Finish();
  return false;
}

void VideoSource::Finish() {
  ended_ = true;
  CheckDecoderEnded(*decoder_, clip_);
  if (index_ < first_index_) {
    // The window starts after the last frame's timestamp, inside its display time: the filter
    // gives nothing, yet that last frame is the one showing.
    decoded_ = ClipFrameAt(clip_, in_ms_ + fps_.MsOfFrame(first_index_), clip_.width, clip_.height);
    index_ = first_index_;
  }
}

const Picture& VideoSource::Frame(int64_t index) {
  while (index_ < index) {
    if (!ReadNext()) {
      held_last_ = true;
      break;
    }
    ++index_;
  }
  return Fitted(clip_, decoded_, fitted_);
}

}  // namespace host
