/*
 * Holds the parameter table and turns an instance's strings into the settings of a run. A new
 * instance starts from the table's initial strings; ParseRunSettings later hands the non-empty
 * transition settings on by name, then reads seed, start, threads and fps itself. The first bad
 * value among these four ends the parse with a HostError that quotes it. The two position
 * parameters, progress and use_progress, take no part in the parse.
 */
#include "host/frei0r/mixer_parameters.h"

#include <charconv>
#include <cmath>

#include "host/lib/host_error.h"

namespace host::frei0r {
namespace {

// Entries stand in the order of the Parameter enum, which indexes both this table and
// ParameterValues::text. The strings fill 0 to 16; progress is 17 and use_progress 18.
constexpr ParameterInfo kParameters[kParameterCount] = {
    {"kind", F0R_PARAM_STRING,
     "The kind, by its caption (\"Rain 2\", any case) or number; empty for the effect's first", ""},
    {"direction", F0R_PARAM_STRING, "The direction, by caption or number (Wind, Earth)", ""},
    {"size", F0R_PARAM_STRING, "Size setting (Wind: radius percentage)", ""},
    {"deformation", F0R_PARAM_STRING, "Deformation of the pieces (Earth)", ""},
    {"pieces", F0R_PARAM_STRING, "Pieces across and down, XxY (Earth)", ""},
    {"border", F0R_PARAM_STRING, "1 to outline every piece, 0 not to (Earth)", ""},
    {"start_color", F0R_PARAM_STRING, "Flame colour, #RRGGBB (Fire)", ""},
    {"end_color", F0R_PARAM_STRING, "Second flame colour, #RRGGBB (Fire)", ""},
    {"cast", F0R_PARAM_STRING,
     "A picture file that becomes the cast member the kind draws with (named after the file)", ""},
    {"member", F0R_PARAM_STRING, "The cast member's name the asset names, if not the cast's", ""},
    {"settings", F0R_PARAM_STRING,
     "A stored settings stream in base64, as a movie file keeps it; the settings above apply on "
     "top",
     ""},
    {"duration", F0R_PARAM_STRING,
     "Duration of the run in milliseconds; empty: the effect's own, 2000", ""},
    {"seed", F0R_PARAM_STRING,
     "The random layout: milliseconds after midnight, 0 to 86399999, as mervo render --seed", "0"},
    {"start", F0R_PARAM_STRING, "The host's time in seconds at which the run begins", "0"},
    {"fps", F0R_PARAM_STRING,
     "Frames a second a replay steps at, or auto to learn them from the host's calls", "30"},
    {"easing", F0R_PARAM_STRING,
     "How the progress follows the time: linear, ease, ease-in, ease-out, ease-in-out or "
     "cubic-bezier(x1,y1,x2,y2)",
     "linear"},
    {"threads", F0R_PARAM_STRING,
     "Threads for a frame's pixel work, or auto for half the processors (the editor runs "
     "frames and codecs on the others); the frames are the same for any number",
     "auto"},
    {"progress", F0R_PARAM_DOUBLE, "Position in the run, 0 to 1, used when use_progress is set",
     nullptr},
    {"use_progress", F0R_PARAM_BOOL, "Take the position from progress rather than the time",
     nullptr},
};

// Gives the start of an error message, such as seed "abc".
std::string Named(int parameter, const std::string& value) {
  return std::string(kParameters[parameter].name) + " \"" + value + "\"";
}

template <class Number>
std::optional<Number> ParseNumber(const std::string& text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "30" gives 30, while "30 ", "30fps", "+30" and a value too
  // large for the type give nothing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Unlike the optional settings, an empty string is an error here.
int32_t Integer(const ParameterValues& values, int parameter) {
  const std::string& text = values.text[size_t(parameter)];
  const std::optional<int32_t> value = ParseNumber<int32_t>(text);
  if (!value) throw HostError(Named(parameter, text) + " is not a whole number");
  return *value;
}

// The optional settings: an empty string leaves the asset's own value.
std::optional<std::string> Given(const ParameterValues& values, int parameter) {
  const std::string& text = values.text[size_t(parameter)];
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

const ParameterInfo& ParameterAt(int index) {
  return kParameters[index];
}

ParameterValues::ParameterValues() {
  // Stops before progress and use_progress, whose initial is null and must not be assigned to a
  // std::string.
  for (int i = 0; i < kStringParameters; ++i) text[size_t(i)] = kParameters[i].initial;
}

RunSettings ParseRunSettings(const ParameterValues& values) {
  RunSettings run;
  // The transition's own parameters, as mervo join's --transition reads them.
  for (const int parameter : {kKind, kDirection, kSize, kDeformation, kPieces, kBorder, kStartColor,
                              kEndColor, kCast, kMember, kSettings, kDuration, kEasing}) {
    // The table's name is the key passed on, so renaming an entry also changes what
    // SetTransitionParameter receives.
    if (const std::optional<std::string> text = Given(values, parameter)) {
      SetTransitionParameter(run, kParameters[parameter].name, *text);
    }
  }
  const int32_t seed = Integer(values, kSeed);
  // A day has 24 * 3600 * 1000 = 86400000 milliseconds, so the last valid one is 86399999.
  if (seed < 0 || seed > 86399999) {
    throw HostError(Named(kSeed, values.text[kSeed]) + " is out of range: 0 to 86399999");
  }
  run.seed = uint32_t(seed);
  const std::optional<double> start = ParseNumber<double>(values.text[kStart]);
  // from_chars also accepts "inf" and "nan", which would make every elapsed time computed from
  // start meaningless.
  if (!start || !std::isfinite(*start)) {
    throw HostError(Named(kStart, values.text[kStart]) + " is not a number of seconds");
  }
  run.start = *start;
  // With "auto" the field keeps its 0, which NewSetup replaces by half the processors; a typed 0
  // is refused below.
  if (values.text[kThreads] != "auto") {
    const std::optional<int64_t> threads = ParseNumber<int64_t>(values.text[kThreads]);
    if (!threads || *threads < 1 || *threads > 256) {
      throw HostError(Named(kThreads, values.text[kThreads]) +
                      " is not auto or a whole number from 1 to 256");
    }
    run.threads = uint32_t(*threads);
  }
  if (values.text[kFps] != "auto") {
    run.fps = ParseNumber<double>(values.text[kFps]);
    // Written as a negated range so that "nan", for which both comparisons are false, is refused
    // too. The limits keep the replay interval, 1000 / fps, finite and at least 1 ms.
    if (!run.fps || !(*run.fps > 0 && *run.fps <= 1000)) {
      throw HostError(Named(kFps, values.text[kFps]) +
                      " is not auto or a rate above 0 and up to 1000");
    }
  }
  return run;
}

}  // namespace host::frei0r
