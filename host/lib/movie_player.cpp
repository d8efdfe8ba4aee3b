#include "host/lib/movie_player.h"

#include <map>
#include <memory>
#include <optional>

#include "host/lib/asset_settings.h"
#include "host/lib/audio_mix.h"
#include "host/lib/built_in_cast.h"
#include "host/lib/fit.h"
#include "host/lib/frame_sink.h"
#include "host/lib/frame_times.h"
#include "host/lib/guid_text.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/memory_budget.h"
#include "host/lib/progress.h"
#include "host/lib/spliced_video.h"
#include "host/lib/transition_run.h"
#include "host/lib/video_source.h"

namespace host {
namespace {

// The score's pictures fitted to the stage, each read once.
class StagePictures {
 public:
  explicit StagePictures(const Movie& movie) : movie_(movie) {}

  const Picture& Get(const std::string& path, size_t score_index) {
    auto found = pictures_.find(path);
    if (found != pictures_.end()) return found->second;
    const std::string where = movie_.Label(score_index, "frame");
    Picture picture;
    try {
      picture = FitToStage(ReadPicture(path, ""), movie_.width, movie_.height, path);
    } catch (const HostError& error) {
      throw HostError(where + ": " + error.what());
    }
    return pictures_.emplace(path, std::move(picture)).first->second;
  }

 private:
  const Movie& movie_;
  std::map<std::string, Picture> pictures_;
};

void LoadCast(const Movie& movie, HostCast& cast) {
  for (const MovieCastLibrary& library : movie.cast) {
    const int32_t number = cast.AddLibrary(library.name);
    for (const MovieMember& member : library.members) {
      try {
        cast.AddMember(number, member.number, member.name)
            .SetPicture(ReadPicture(member.picture, ""));
      } catch (const HostError& error) {
        throw HostError(movie.path + ": " + member.where + ".picture: " + error.what());
      }
    }
  }
}

// What each score item takes of the movie's frames, worked out before anything is rendered.
struct ItemPlan {
  // Transitions.
  const Effect* effect = nullptr;
  int32_t duration = 0;
  std::vector<int32_t> steps;
  std::vector<int32_t> eased;  // what the engine is told at each step
  bool in_clip_time = false;
  int64_t shared = 0;  // the frames it takes of the clips beside it
  // Clips.
  ClipInfo clip;
  int64_t start = 0;         // the movie's frame where the clip's first frame is
  int64_t frames = 0;        // the clip's frames, those under transitions included
  int64_t before = 0;        // frames under the transition before it
  int64_t after = 0;         // frames under the transition after it
  bool plays_short = false;  // its last frame holds for a while
};

struct MoviePlan {
  std::vector<ItemPlan> items;
  int64_t frames = 0;
  std::vector<AudioPiece> sound;
};

std::string ItemWhere(const Movie& movie, size_t i, const char* field) {
  return movie.Label(i, field);
}

bool IsTransition(const Movie& movie, size_t i) {
  return i < movie.score.size() && movie.score[i].is_transition;
}

void PlanItems(const Plugin& plugin, const Movie& movie, MoviePlan& plan) {
  const size_t count = movie.score.size();
  plan.items.resize(count);
  std::vector<std::pair<std::string, std::string>> clip_files;
  for (size_t i = 0; i < count; ++i) {
    if (movie.score[i].is_clip)
      clip_files.push_back({movie.score[i].clip, ItemWhere(movie, i, "clip")});
  }
  ClipProber clips(std::move(clip_files));
  for (size_t i = 0; i < count; ++i) {
    const MovieEntry& entry = movie.score[i];
    ItemPlan& item = plan.items[i];
    if (entry.is_transition) {
      item.effect = &EffectOf(plugin, movie, entry.transition);
      item.duration = entry.transition.duration.value_or(item.effect->default_duration);
      item.steps = StepTimesAtFps(item.duration, movie.fps);
      item.eased = EaseSteps(entry.transition.easing, item.steps, item.duration);
      item.in_clip_time =
          (i > 0 && movie.score[i - 1].is_clip) || (i + 1 < count && movie.score[i + 1].is_clip);
      item.shared = item.in_clip_time ? FramesFor(item.duration, movie.fps) : 0;
    } else if (entry.is_clip) {
      item.clip = clips.Next();
      if (entry.in >= item.clip.duration_ms) {
        throw HostError(ItemWhere(movie, i, "in") + ": " + entry.clip + " is " +
                        std::to_string(item.clip.duration_ms) + " ms long: the in-point " +
                        std::to_string(entry.in) + " ms is past its end");
      }
      const int64_t rest = item.clip.duration_ms - entry.in;
      item.frames = FramesFor(int32_t(entry.clip_duration.value_or(int32_t(rest))), movie.fps);
    }
  }
}

// Clips lend their ends to the transitions beside them; one too short for them runs on.
void PlanClipTime(const Movie& movie, MoviePlan& plan,
                  const std::function<void(const std::string&)>& warn) {
  for (size_t i = 0; i < movie.score.size(); ++i) {
    if (!movie.score[i].is_clip) continue;
    ItemPlan& item = plan.items[i];
    if (i > 0 && IsTransition(movie, i - 1)) item.before = plan.items[i - 1].shared;
    if (IsTransition(movie, i + 1)) item.after = plan.items[i + 1].shared;
    item.frames = std::max(item.frames, item.before + item.after);
    // The clip holds its last frame only when an output frame starts at or after its end: at
    // 29.97 a second, 120 frames of a 4000 ms clip start before 3971 ms.
    const int64_t needed_ms = movie.fps.MsOfFrame(std::max<int64_t>(item.frames - 1, 0)) + 1;
    const int64_t rest = item.clip.duration_ms - movie.score[i].in;
    item.plays_short = needed_ms > rest;
    if (item.plays_short && warn) {
      warn(item.clip.where + ": " + item.clip.path + " has " + std::to_string(rest) +
           " ms from its in-point, less than the " + std::to_string(needed_ms) +
           " ms it plays here: its last frame holds");
    }
  }
}

void PlanPositions(const Movie& movie, MoviePlan& plan) {
  int64_t position = 0;
  for (size_t i = 0; i < movie.score.size(); ++i) {
    const MovieEntry& entry = movie.score[i];
    ItemPlan& item = plan.items[i];
    if (entry.is_transition) {
      if (!item.in_clip_time) {
        position += int64_t(item.steps.size()) + 1;
      } else {
        const bool after_clip = i > 0 && movie.score[i - 1].is_clip;
        position = (after_clip ? position - item.shared : position) + item.shared;
      }
    } else if (entry.is_clip) {
      item.start = position - item.before;
      position = item.start + item.frames;
      const int64_t first = AudioSampleOf(item.start, movie.fps);
      const int64_t end = AudioSampleOf(position, movie.fps);
      plan.sound.push_back(AudioPiece{&item.clip, entry.in, first, end - first,
                                      AudioSampleOf(item.start + item.before, movie.fps) - first,
                                      end - AudioSampleOf(position - item.after, movie.fps)});
    } else {
      position += FramesFor(entry.duration, movie.fps);
    }
  }
  plan.frames = position;
}

MoviePlan PlanMovie(const Plugin& plugin, const Movie& movie,
                    const std::function<void(const std::string&)>& warn) {
  MoviePlan plan;
  PlanItems(plugin, movie, plan);
  PlanClipTime(movie, plan, warn);
  PlanPositions(movie, plan);
  return plan;
}

// The clip from grid frame `first` on.
std::unique_ptr<VideoSource> OpenClip(const Movie& movie, const MovieEntry& entry,
                                      const ItemPlan& item, int64_t first = 0) {
  return std::make_unique<VideoSource>(item.clip, entry.in, movie.fps, movie.width, movie.height,
                                       first);
}

// The frames of a clip that no transition touches.
int64_t MiddleFirst(const ItemPlan& item) {
  return item.before;
}
int64_t MiddleEnd(const ItemPlan& item) {
  return item.frames - item.after;
}

// Spliced, a clip is decoded here only under the transitions beside it. A junction's decoders,
// the clip going out from where its transition starts and the clip coming in, start together
// so that their seeks overlap; the first junction's start just after ffmpeg does, which has the
// longest way to its first frame (its own start, then every clip opened).
struct Junction {
  size_t clip = 0;  // the score's index of the clip going out
  std::unique_ptr<VideoSource> outgoing, incoming;
};

// The clip coming in after the transition that follows clip `clip`, or null for a picture.
std::unique_ptr<VideoSource> OpenIncoming(const Movie& movie, const MoviePlan& plan, size_t clip) {
  const size_t next = clip + 2;
  if (next >= movie.score.size() || !movie.score[next].is_clip) return nullptr;
  return OpenClip(movie, movie.score[next], plan.items[next]);
}

// The first junction of a movie that opens on a clip with frames of its own, else nothing.
Junction OpenFirstJunction(const Movie& movie, const MoviePlan& plan) {
  Junction junction;
  if (movie.score.empty() || !movie.score[0].is_clip) return junction;
  const ItemPlan& item = plan.items[0];
  if (item.after <= 0 || MiddleEnd(item) <= MiddleFirst(item)) return junction;
  junction.outgoing = OpenClip(movie, movie.score[0], item, MiddleEnd(item));
  junction.incoming = OpenIncoming(movie, plan, 0);
  return junction;
}

// The movie as stretches that ffmpeg splices (each clip's frames outside the transitions, in
// its own pixels) and stretches of frames made here; nothing when the output cannot be spliced,
// a clip plays too short for its stretch to be known, or no clip has frames of its own.
std::optional<std::vector<OutputStretch>> SpliceStretches(const Movie& movie, const MoviePlan& plan,
                                                          const std::string& out) {
  if (!CanSpliceInto(out, movie.width, movie.height)) return std::nullopt;
  std::vector<OutputStretch> stretches;
  int64_t position = 0;
  bool any_clip = false;
  for (size_t i = 0; i < movie.score.size(); ++i) {
    const ItemPlan& item = plan.items[i];
    if (!movie.score[i].is_clip) continue;
    if (item.plays_short || !CanSpliceClip(item.clip, movie.width, movie.height)) {
      return std::nullopt;
    }
    if (MiddleEnd(item) <= MiddleFirst(item)) continue;
    const int64_t first = item.start + MiddleFirst(item);
    if (first > position) stretches.push_back(OutputStretch{{}, first - position});
    stretches.push_back(OutputStretch{
        ClipStretch{&item.clip, movie.score[i].in, MiddleFirst(item), MiddleEnd(item)}, 0});
    position = item.start + MiddleEnd(item);
    any_clip = true;
  }
  if (!any_clip) return std::nullopt;
  if (plan.frames > position) stretches.push_back(OutputStretch{{}, plan.frames - position});
  return stretches;
}

}  // namespace

const Effect& EffectOf(const Plugin& plugin, const Movie& movie, const MovieTransition& t) {
  if (const Effect* effect = plugin.EffectOfClass(t.class_id)) return *effect;
  std::string known;
  for (const Effect& effect : plugin.effects()) {
    known += (known.empty() ? "" : ", ") + effect.symbol + " " + GuidText(effect.asset_class);
  }
  throw HostError(movie.Where(t) + ".class: " + t.class_text +
                  " is no asset class of the plug-in (" + (known.empty() ? "none" : known) + ")");
}

void PlayMovie(const Plugin& plugin, const PlayRequest& request) {
  const Movie& movie = *request.movie;
  CheckFits("the stage", movie.width, movie.height, kStageBytesPerPixel);
  const MoviePlan plan = PlanMovie(plugin, movie, request.warn);
  HostCast cast;
  LoadCast(movie, cast);
  StagePictures pictures(movie);
  // Spliced, the clips' own frames never come here: ffmpeg joins them to the frames made here,
  // and its encoder's count draws the progress bar.
  const std::optional<std::vector<OutputStretch>> stretches =
      SpliceStretches(movie, plan, request.out);
  const bool spliced = stretches.has_value();
  // Spliced, ffmpeg starts at once and takes the sound while it is mixed; otherwise the whole
  // mix is made first.
  std::unique_ptr<AudioTrack> sound;
  if (OutputTakesSound(request.out)) {
    const int64_t samples = AudioSampleOf(plan.frames, movie.fps);
    sound = spliced ? StartAudioMix(plan.sound, samples) : MixAudio(plan.sound, samples);
  }
  const SinkOptions sink_options{.width = movie.width,
                                 .height = movie.height,
                                 .fps = movie.fps,
                                 .final_png = false,
                                 .sound = sound.get(),
                                 .encoder = request.encoder};
  const std::unique_ptr<FrameSink> sink =
      spliced ? OpenSplicedVideo(request.out, SpliceOptions{sink_options, *stretches,
                                                            request.progress, request.label})
              : OpenFrameSink(request.out, sink_options);
  if (sound) sound->HandedOver();  // the encoder holds the mix's pipe now
  Junction ahead = spliced ? OpenFirstJunction(movie, plan) : Junction{};

  Picture stage(movie.width, movie.height);
  Progress progress(request.progress && !spliced, request.label, plan.frames);
  std::unique_ptr<VideoSource> playing;  // the clip on the stage, or coming in under a transition
  // The clip going out under the next transition, and its frame where that transition starts.
  std::unique_ptr<VideoSource> outgoing;
  int64_t outgoing_from = 0;
  std::unique_ptr<VideoSource> incoming;  // spliced: the clip after the next transition
  for (size_t i = 0; i < movie.score.size(); ++i) {
    const MovieEntry& entry = movie.score[i];
    const ItemPlan& item = plan.items[i];
    if (entry.is_clip) {
      outgoing.reset();
      const bool middle = MiddleEnd(item) > MiddleFirst(item);
      if (!spliced) {
        if (!playing) playing = OpenClip(movie, entry, item);
        for (int64_t j = MiddleFirst(item); j < MiddleEnd(item); ++j) {
          sink->WriteFrame(playing->Frame(j));
          progress.Advance();
        }
      }
      if (item.after > 0) {
        outgoing_from = MiddleEnd(item);
        // Spliced, the clip is decoded here from where the transition after it starts.
        if (spliced) {
          const bool opened = ahead.outgoing && ahead.clip == i;
          if (!playing || middle) {
            playing =
                opened ? std::move(ahead.outgoing) : OpenClip(movie, entry, item, outgoing_from);
          }
          incoming = opened ? std::move(ahead.incoming) : OpenIncoming(movie, plan, i);
        }
        stage = playing->Frame(outgoing_from);
        outgoing = std::move(playing);
      }
      playing.reset();
      continue;
    }
    if (!entry.is_transition) {
      stage = pictures.Get(entry.frame, i);
      for (int32_t k = FramesFor(entry.duration, movie.fps); k > 0; --k) {
        sink->WriteFrame(stage);
        progress.Advance();
      }
      continue;
    }
    const MovieTransition& t = entry.transition;
    HostMember holder(t.name);
    const AssetPtr asset =
        OpenAsset(plugin, t.class_id, &holder, t.settings, movie.Where(t) + ".settings");
    try {
      SupplyBuiltInCast(*item.effect, asset.get(), cast, "a picture in the movie's cast");
    } catch (const HostError& error) {
      throw HostError(movie.Where(t) + ": " + error.what());
    }
    const MovieEntry& next = movie.score[i + 1];
    RunRequest run{asset.get(), &cast, &item.steps, item.duration, {}, item.in_clip_time};
    run.engine_elapsed = &item.eased;
    const Picture* target = &stage;
    if (outgoing) {
      // The clip before plays on under the transition: both sides move.
      run.old_source = [&outgoing, from = outgoing_from,
                        fps = movie.fps](int32_t elapsed) -> const Picture& {
        return outgoing->Frame(from + GridFrameOf(elapsed, fps));
      };
    }
    if (next.is_clip) {
      playing = incoming ? std::move(incoming) : OpenClip(movie, next, plan.items[i + 1]);
      run.source = [&playing, fps = movie.fps](int32_t elapsed) -> const Picture& {
        return playing->Frame(GridFrameOf(elapsed, fps));
      };
    } else {
      target = &pictures.Get(next.frame, i + 1);
    }
    // Each transition runs as in a fresh process: what came before it in the movie does not
    // change its frames.
    plugin.ResetGenerator();
    const RunOutcome outcome = RunTransition(plugin, run, stage, *target, *sink, &progress);
    outgoing.reset();
    if (!outcome.error.empty()) {
      // A movie whose transition broke off is not the movie: nothing is left under OUT.
      throw HostError(movie.Where(t) + ": " + item.effect->ShortName() + " failed at " +
                      outcome.error);
    }
  }
  sink->Commit();
  progress.Finish();
}

}  // namespace host
