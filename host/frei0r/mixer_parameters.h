// The mixers' parameters: the frei0r table a video editor reads, the values an instance holds,
// and what they mean for a run. Settings are strings in the mervo program's own syntax (kind
// "Rain 2" or 6, pieces "8x6", colours "#RRGGBB"), since frei0r's numbers must lie in 0 .. 1.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/frei0r/frei0r_api.h"
#include "host/lib/transition_argument.h"

namespace host::frei0r {

enum Parameter : int {
  kKind,
  kDirection,
  kSize,
  kDeformation,
  kPieces,
  kBorder,
  kStartColor,
  kEndColor,
  kCast,
  kMember,
  kSettings,
  kDuration,
  kSeed,
  kStart,
  kFps,
  kEasing,
  kThreads,
  kStringParameters,  // the strings come first; then:
  kProgress = kStringParameters,
  kUseProgress,
  kParameterCount
};

struct ParameterInfo {
  const char* name;
  int type;  // F0R_PARAM_*
  const char* explanation;
  const char* initial;  // strings: the value of a new instance
};

// Every parameter, in index order.
const ParameterInfo& ParameterAt(int index);

// An instance's values, as the editor set them.
struct ParameterValues {
  ParameterValues();
  std::array<std::string, kStringParameters> text;
  double progress = 0;
  bool use_progress = false;

  // The values that make a run: everything but the position in it.
  bool SameRun(const ParameterValues& other) const { return text == other.text; }
};

// What the values ask of a run: the transition's parameters, and where it runs.
struct RunSettings : TransitionParameters {
  uint32_t seed = 0;          // ms after midnight
  double start = 0;           // seconds of the host's time
  std::optional<double> fps;  // empty: learned from the calls
  uint32_t threads = 0;       // for a frame's pixel work; 0: a share of the processors
};

// Raises HostError naming the parameter, the value and what would be valid.
RunSettings ParseRunSettings(const ParameterValues& values);

}  // namespace host::frei0r
