// Movie files: JSON with the stage, the frame rate, the cast and the score (pictures held for
// a time, video clips from an in-point, and the transitions between them). Version 1 knows
// pictures and transitions; version 2 adds clips. Loading checks every field and names the one that
// is wrong; saving changes one transition's settings and keeps every other field, in order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/lib/easing.h"
#include "host/lib/frame_rate.h"
#include "host/lib/input_file.h"
#include "platform/protocol.h"

namespace host {

struct MovieMember {
  int32_t number = 0;
  std::string name;
  std::string picture;  // resolved against the movie's folder
  std::string where;    // "cast[0].members[1]", for messages
};

struct MovieCastLibrary {
  std::string name;
  std::vector<MovieMember> members;
};

struct MovieTransition {
  int32_t number = 0;  // counted from 1 in score order
  size_t score_index = 0;
  MervoGUID class_id{};
  std::string class_text;
  std::string name;
  std::optional<int32_t> duration;  // absent: the class's default
  std::optional<std::vector<uint8_t>> settings;
  Easing easing;  // absent (as in movies made before easing): linear
};

struct MovieEntry {
  bool is_transition = false;
  bool is_clip = false;
  std::string frame;  // pictures: the path, resolved
  int32_t duration = 0;
  std::string clip;                      // clips: the path, resolved
  int32_t in = 0;                        // ms into the clip
  std::optional<int32_t> clip_duration;  // absent: the rest of the clip
  MovieTransition transition;
};

struct Movie {
  std::string path;
  int32_t version = 1;
  int32_t width = 0;
  int32_t height = 0;
  FrameRate fps = 30;
  std::vector<MovieCastLibrary> cast;
  std::vector<MovieEntry> score;
  nlohmann::ordered_json document;
  // How messages name the score's items, by score index, when the movie was made from a
  // command line: "item 2 (cut.mp4)", "transition 1 (Water:splash)". Empty: by the file.
  std::vector<std::string> labels;

  // "movie.json: transition 2 (score[3])": for messages about one transition.
  std::string Where(const MovieTransition& transition) const;
  // "movie.json: score[3].clip", or the item's label.
  std::string Label(size_t score_index, const std::string& field) const;
  // Transition `number` (from 1); raises HostError when there is none.
  const MovieTransition& Transition(int32_t number) const;
};

// The frames the movie's pictures show for at its frame rate: the least that playing it writes
// (its transitions and clips come on top).
int64_t StillFrames(const Movie& movie);

// Every file the movie reads, itself included, each with where the movie names it.
std::vector<NamedInput> MovieInputs(const Movie& movie);

// Raises HostError: "movie.json: score[3].transition.duration: ...".
Movie LoadMovie(const std::string& path);
// The same for a document in memory, its paths relative to `path`'s folder.
Movie ReadMovie(const std::string& path, nlohmann::ordered_json document);

// Rewrites the movie with new settings (and, when given, a new member name) for one
// transition; the file is replaced only once the new one is complete.
void SaveTransitionSettings(const Movie& movie, const MovieTransition& transition,
                            const std::vector<uint8_t>& settings,
                            const std::optional<std::string>& name);

}  // namespace host
