// A transition's settings by name, as the frei0r mixers' parameters name them (kind, direction,
// size, deformation, pieces, border, start_color, end_color, cast, member, settings, duration,
// easing), and the command line's short form of a whole transition:
// "EFFECT[:KIND][,NAME=VALUE...]", e.g. "Earth:Puzzle,pieces=8x6,border,duration=500". One
// parser serves render, join, the mixers and the movies join writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/lib/easing.h"
#include "host/lib/settings_options.h"

namespace host {

struct TransitionParameters {
  SettingsOptions settings;
  std::string cast;                            // a picture file, or empty
  std::optional<std::vector<uint8_t>> stored;  // a settings stream, decoded from base64
  std::string stored_from = "settings";        // names the stream in messages
  std::optional<int32_t> duration;             // ms; empty: the class's own
  std::optional<Easing> easing;                // empty: linear

  // Each parameter `top` has replaces this one's.
  void Overlay(const TransitionParameters& top);
};

// The names SetTransitionParameter knows, for messages: "kind, direction, ...".
extern const char* const kTransitionParameterNames;

// Sets the parameter `name` from its text: numbers for size, deformation and duration (not
// negative), 0 or 1 for border, base64 for settings, an easing curve for easing. Answers false
// for a name it does not know; raises HostError "pieces \"8y6\" is ..." for a bad value.
bool SetTransitionParameter(TransitionParameters& parameters, const std::string& name,
                            const std::string& value);

struct TransitionArgument {
  std::string effect;  // the effect's symbol, with or without "Mervo"
  TransitionParameters parameters;
};

// "Water", "Water:splash", "Earth:Puzzle,pieces=8x6,border,duration=500": the kind after the
// colon, then NAME=VALUE settings after commas, a bare NAME meaning NAME=1 (border). Raises
// HostError saying what is wrong and what would be valid.
TransitionArgument ParseTransitionArgument(const std::string& text);

}  // namespace host
