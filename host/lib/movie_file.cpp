/*
 * Turns a JSON movie document into a checked Movie and writes changed transition settings back.
 * Loading parses the bytes, keeps the whole document in the Movie, then lets a short-lived reader
 * walk it from the top and fill in the typed fields; the first bad field ends the walk with a
 * HostError. Transitions remember their index in the score, which later serves both to name them
 * in messages and to find them again in the kept document when saving.
 */
#include "host/lib/movie_file.h"

#include <limits>
#include <set>

#include "host/lib/base64.h"
#include "host/lib/frame_times.h"
#include "host/lib/guid_text.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/input_file.h"
#include "host/lib/output_file.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

// Reads one movie file, raising errors that name the field by its path in the document.
class MovieReader {
 public:
  // The movie's path must be set before this runs: the folder for relative paths is taken from it
  // here, and Fail puts it in front of each message. The reader keeps only a reference, so the
  // movie must outlive it.
  explicit MovieReader(Movie& movie)
      : movie_(movie), folder_(std::filesystem::path(movie.path).parent_path()) {}

  // The version is stored before the score is read because ReadScore chooses its rules and
  // messages by it. Fields are written into the movie as they are read, so after an exception it
  // is only partly filled.
  void Read(const Json& root) {
    if (!root.is_object()) Fail("", "the movie must be a JSON object");
    const std::string format = String(root, "format", "format", true);
    if (format != "mervo-movie") Fail("format", "must be \"mervo-movie\", not \"" + format + "\"");
    const int32_t version = Integer(root, "version", "version", 0, kMaxInt, true, 0);
    if (version != 1 && version != 2)
      Fail("version", "version " + std::to_string(version) + " is not known (1 and 2 are)");
    movie_.version = version;
    const Json& stage = Object(root, "stage", "stage");
    movie_.width = Integer(stage, "width", "stage.width", 1, kMaxPictureSide, true, 0);
    movie_.height = Integer(stage, "height", "stage.height", 1, kMaxPictureSide, true, 0);
    movie_.fps = Rate(root);
    if (root.contains("cast")) ReadCast(Array(root, "cast", "cast"));
    ReadScore(Array(root, "score", "score"));
  }

 private:
  static constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw HostError(movie_.path + ": " + (where.empty() ? "" : where + ": ") + what);
  }

  // The key is tested first so that a missing one raises a HostError with its place in the
  // document; at() would raise the JSON library's own exception. The result refers into the
  // document and is not a copy.
  const Json& Member(const Json& object, const char* key, const std::string& where) const {
    if (!object.contains(key)) Fail(where, "is missing");
    return object.at(key);
  }

  const Json& Object(const Json& object, const char* key, const std::string& where) const {
    const Json& value = Member(object, key, where);
    if (!value.is_object()) Fail(where, "must be an object");
    return value;
  }

  const Json& Array(const Json& object, const char* key, const std::string& where) const {
    const Json& value = Member(object, key, where);
    if (!value.is_array()) Fail(where, "must be an array");
    return value;
  }

  // Only an absent key gives the fallback. A key that is present with null is still refused, as
  // null is not a string.
  std::string String(const Json& object, const char* key, const std::string& where, bool required,
                     const std::string& otherwise = {}) const {
    if (!object.contains(key)) {
      if (required) Fail(where, "is missing");
      return otherwise;
    }
    const Json& value = object.at(key);
    if (!value.is_string()) Fail(where, "must be a string");
    return value.get<std::string>();
  }

  int32_t Integer(const Json& object, const char* key, const std::string& where, int64_t min,
                  int64_t max, bool required, int32_t otherwise) const {
    if (!object.contains(key)) {
      if (required) Fail(where, "is missing");
      return otherwise;
    }
    const Json& value = object.at(key);
    // A number written with a fraction part, such as 2.0, is held as floating point and refused
    // here.
    if (!value.is_number_integer()) Fail(where, "must be a whole number");
    // Unsigned values are capped at one above the largest int32_t before the conversion, so a huge
    // one cannot turn negative and still lies above a maximum of kMaxInt or less.
    const int64_t number =
        value.is_number_unsigned()
            ? int64_t(std::min<uint64_t>(value.get<uint64_t>(), uint64_t(kMaxInt) + 1))
            : value.get<int64_t>();
    if (number < min || number > max) {
      Fail(where, std::to_string(number) + " is out of range (" + std::to_string(min) + " to " +
                      std::to_string(max) + ")");
    }
    // The narrowing loses nothing as long as callers pass bounds within int32_t, as those in this
    // class do.
    return int32_t(number);
  }

  // A whole number as version 1 wrote it, or a rate as text ("30000/1001", "29.97") or a
  // decimal number.
  FrameRate Rate(const Json& root) const {
    if (!root.contains("fps")) return 30;
    const Json& value = root.at("fps");
    // Whole numbers go through Integer for its range check of 1 to 1000 and never reach the text
    // parser.
    if (value.is_number_integer()) return Integer(root, "fps", "fps", 1, 1000, false, 30);
    std::string text;
    if (value.is_string()) {
      text = value.get<std::string>();
    } else if (value.is_number_float()) {
      // Written back as text, 29.97 becomes "29.97" again and takes the same route as a rate given
      // as a string.
      text = value.dump();
    } else {
      Fail("fps", "must be a number or a rate such as \"30000/1001\"");
    }
    const std::optional<FrameRate> rate = ParseFrameRate(text);
    if (!rate) Fail("fps", "\"" + text + "\" is not a frame rate above 0 and up to 1000");
    return *rate;
  }

  // For a movie at "films/a.json", "pics/1.png" becomes "films/pics/1.png"; an absolute path is
  // kept as written.
  std::string PathOf(const std::string& relative) const {
    const std::filesystem::path p(relative);
    return p.is_absolute() ? relative : (folder_ / p).string();
  }

  void ReadCast(const Json& cast) {
    for (size_t i = 0; i < cast.size(); ++i) {
      const std::string where = "cast[" + std::to_string(i) + "]";
      if (!cast[i].is_object()) Fail(where, "must be an object");
      MovieCastLibrary library;
      library.name = String(cast[i], "name", where + ".name", false);
      // Made anew for each library, so two libraries may both have a member 1 but one library may
      // not have it twice.
      std::set<int32_t> numbers;
      // The conditional yields a temporary in either case, a copy of the array or an empty one,
      // and binding it to this reference keeps it alive through the loop.
      const Json& members = cast[i].contains("members")
                                ? Array(cast[i], "members", where + ".members")
                                : Json::array();
      for (size_t k = 0; k < members.size(); ++k) {
        const std::string at = where + ".members[" + std::to_string(k) + "]";
        if (!members[k].is_object()) Fail(at, "must be an object");
        MovieMember member;
        member.where = at;
        member.number = Integer(members[k], "number", at + ".number", 1, kMaxInt, true, 0);
        if (!numbers.insert(member.number).second) {
          Fail(at + ".number", "member " + std::to_string(member.number) + " appears twice");
        }
        member.name = String(members[k], "name", at + ".name", false);
        member.picture = PathOf(String(members[k], "picture", at + ".picture", true));
        library.members.push_back(std::move(member));
      }
      movie_.cast.push_back(std::move(library));
    }
  }

  void ReadScore(const Json& score) {
    // Nothing to show is a mistake, not a movie of no frames.
    if (score.empty()) Fail("score", "is empty; a movie needs at least one frame or clip");
    int32_t transitions = 0;
    for (size_t i = 0; i < score.size(); ++i) {
      const std::string where = "score[" + std::to_string(i) + "]";
      const Json& item = score[i];
      if (!item.is_object()) Fail(where, "must be an object");
      const bool is_frame = item.contains("frame");
      const bool is_transition = item.contains("transition");
      const bool is_clip = item.contains("clip");
      // The equality catches an item with both keys as well as one with neither. This test comes
      // before the general one so that a clip in a version 1 movie gets the hint about version 2.
      if (movie_.version < 2 && (is_frame == is_transition || is_clip)) {
        Fail(where, std::string("must have either \"frame\" or \"transition\"") +
                        (is_clip ? " (clips need a movie of version 2)" : ""));
      }
      // Exactly one kind may be present, which lets the last branch below take the item for a
      // transition without asking.
      if (int(is_frame) + int(is_transition) + int(is_clip) != 1) {
        Fail(where, "must have either \"frame\", \"clip\" or \"transition\"");
      }
      MovieEntry entry;
      if (is_clip) {
        entry.is_clip = true;
        entry.clip = PathOf(String(item, "clip", where + ".clip", true));
        entry.in = Integer(item, "in", where + ".in", 0, kMaxInt, false, 0);
        // Left empty when absent rather than given a number, because the clip's length is not
        // known here; the player fills in the rest of the clip from its in-point.
        if (item.contains("duration")) {
          entry.clip_duration = Integer(item, "duration", where + ".duration", 1, kMaxInt, true, 0);
        }
      } else if (is_frame) {
        entry.frame = PathOf(String(item, "frame", where + ".frame", true));
        // A picture without a duration is held for 1000 ms. Zero is accepted here, while a clip's
        // duration must be at least 1.
        entry.duration = Integer(item, "duration", where + ".duration", 0, kMaxInt, false, 1000);
      } else {
        entry.is_transition = true;
        entry.transition =
            ReadTransition(Object(item, "transition", where + ".transition"), ++transitions, i);
      }
      movie_.score.push_back(std::move(entry));
    }
    // A second pass, since an item's successor is known only once the whole score is read.
    // PlayMovie relies on this check: it takes the item after a transition without testing that
    // there is one. A transition that opens the score is allowed.
    for (size_t i = 0; i < movie_.score.size(); ++i) {
      const MovieEntry& entry = movie_.score[i];
      // The end of the score is tested first, which keeps the lookup of the next item in range.
      if (entry.is_transition &&
          (i + 1 == movie_.score.size() || movie_.score[i + 1].is_transition)) {
        throw HostError(movie_.Where(entry.transition) +
                        (movie_.version < 2
                             ? ": must be followed by a frame, the picture it leads to"
                             : ": must be followed by a frame or a clip, what it leads to"));
      }
    }
  }

  // Optional fields that are absent keep the defaults of MovieTransition. For duration and
  // settings that is an empty optional, so a duration of 0 stays distinct from none given.
  MovieTransition ReadTransition(const Json& object, int32_t number, size_t index) {
    MovieTransition t;
    t.number = number;
    t.score_index = index;
    const std::string where =
        "transition " + std::to_string(number) + " (score[" + std::to_string(index) + "])";
    t.class_text = String(object, "class", where + ".class", true);
    const std::optional<MervoGUID> id = ParseGuid(t.class_text);
    if (!id) Fail(where + ".class", "\"" + t.class_text + "\" is not a class identifier");
    t.class_id = *id;
    t.name = String(object, "name", where + ".name", false);
    if (object.contains("duration")) {
      t.duration = Integer(object, "duration", where + ".duration", 0, kMaxInt, true, 0);
    }
    if (object.contains("easing")) {
      const std::string text = String(object, "easing", where + ".easing", true);
      const std::optional<Easing> easing = ParseEasing(text);
      if (!easing) Fail(where + ".easing", "\"" + text + "\" is not " + kEasingChoices);
      t.easing = *easing;
    }
    if (object.contains("settings")) {
      const std::string text = String(object, "settings", where + ".settings", true);
      std::optional<std::vector<uint8_t>> bytes = DecodeBase64(text);
      if (!bytes) Fail(where + ".settings", "is not valid base64");
      t.settings = std::move(bytes);
    }
    return t;
  }

  Movie& movie_;
  std::filesystem::path folder_;
};

constexpr int kMaxMovieDepth = 64;

std::string ParseMessage(const std::string& what) {
  // "[json.exception.parse_error.101] parse error at line 3, ..." without its tag.
  const size_t tag_end = what.find("] ");
  return tag_end == std::string::npos ? what : what.substr(tag_end + 2);
}

}  // namespace

std::string Movie::Label(size_t score_index, const std::string& field) const {
  // A label replaces the whole text, the field name included. An index past the labels falls back
  // to the file's form, so a movie loaded from a file is named by its path.
  if (score_index < labels.size()) return labels[score_index];
  return path + ": score[" + std::to_string(score_index) + "]." + field;
}

std::string Movie::Where(const MovieTransition& transition) const {
  if (transition.score_index < labels.size()) return labels[transition.score_index];
  return path + ": transition " + std::to_string(transition.number) + " (score[" +
         std::to_string(transition.score_index) + "])";
}

// The loop counts transitions as it searches; on a miss it has passed them all, so the message can
// tell how many there are. The returned reference points into the score and lasts only as long as
// that does.
const MovieTransition& Movie::Transition(int32_t number) const {
  int32_t count = 0;
  for (const MovieEntry& entry : score) {
    if (!entry.is_transition) continue;
    ++count;
    if (entry.transition.number == number) return entry.transition;
  }
  throw HostError(path + " has no transition " + std::to_string(number) + " (it has " +
                  std::to_string(count) + (count == 1 ? ", counted from 1)" : ", counted from 1)"));
}

int64_t StillFrames(const Movie& movie) {
  int64_t frames = 0;
  for (const MovieEntry& entry : movie.score) {
    if (!entry.is_transition && !entry.is_clip) frames += FramesFor(entry.duration, movie.fps);
  }
  return frames;
}

// Items are named by their place in the file even when the movie has labels, and a file used twice
// is listed twice, once for each place.
std::vector<NamedInput> MovieInputs(const Movie& movie) {
  std::vector<NamedInput> inputs = {{movie.path, "movie"}};
  for (size_t i = 0; i < movie.score.size(); ++i) {
    const MovieEntry& entry = movie.score[i];
    const std::string where = movie.path + ": score[" + std::to_string(i) + "]";
    if (entry.is_clip) inputs.push_back({entry.clip, where + ".clip"});
    if (!entry.is_clip && !entry.is_transition) inputs.push_back({entry.frame, where + ".frame"});
  }
  for (const MovieCastLibrary& library : movie.cast) {
    for (const MovieMember& member : library.members) {
      inputs.push_back({member.picture, movie.path + ": " + member.where + ".picture"});
    }
  }
  return inputs;
}

Movie LoadMovie(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadInputFile(path, "movie", kMovieInput);
  Movie movie;
  movie.path = path;
  // Only the JSON library's exceptions are caught and reworded; the HostError raised for deep
  // nesting passes through unchanged.
  try {
    // Nesting is bounded: saving a movie walks the document recursively.
    movie.document =
        Json::parse(bytes.begin(), bytes.end(), [&](int depth, Json::parse_event_t, Json&) {
          if (depth > kMaxMovieDepth) {
            throw HostError(path + " nests its fields deeper than " +
                            std::to_string(kMaxMovieDepth) + " levels");
          }
          // Returning true keeps the value just parsed; false would drop it from the document.
          return true;
        });
  } catch (const Json::exception& error) {
    // A syntax error, or a number the parser cannot hold (1e400).
    throw HostError(path + " is not valid JSON: " + ParseMessage(error.what()));
  }
  // Runs after the document has been stored in the movie, so the kept copy is the very one that
  // was checked.
  MovieReader(movie).Read(movie.document);
  return movie;
}

// Parsing and its nesting limit belong to LoadMovie; here only the field checks run. No file is
// read, and the path serves for messages, for relative paths and as the target of a later save.
Movie ReadMovie(const std::string& path, nlohmann::ordered_json document) {
  Movie movie;
  movie.path = path;
  movie.document = std::move(document);
  MovieReader(movie).Read(movie.document);
  return movie;
}

void SaveTransitionSettings(const Movie& movie, const MovieTransition& transition,
                            const std::vector<uint8_t>& settings,
                            const std::optional<std::string>& name) {
  // The change is made to a copy, so the movie in memory keeps its old settings. A second save
  // from the same Movie starts from those again and writes over the first; load the movie anew
  // between two saves to keep both.
  Json document = movie.document;
  // The transition must come from this same movie, as its score index is used here unchecked.
  Json& object = document["score"][transition.score_index]["transition"];
  object["settings"] = EncodeBase64(settings);
  if (name) object["name"] = *name;
  // The text is built in full before the file is touched. A new name must be valid UTF-8, or dump
  // throws and the old file stays as it was.
  WriteWholeFile(movie.path, document.dump(2) + "\n");
}

}  // namespace host
