// The render command's settings options, applied to an asset through the fields the plug-in
// describes: kinds and directions by the dialog's caption (any case) or number, numbers
// within the dialog's range, colours as #RRGGBB.
#pragma once

#include <optional>
#include <string>

#include "host/lib/plugin.h"

namespace host {

struct SettingsOptions {
  std::optional<std::string> kind;         // Mode
  std::optional<std::string> direction;    // Direction
  std::optional<int32_t> size;             // Size
  std::optional<int32_t> deformation;      // Deformation
  std::optional<std::string> pieces;       // SizeX and SizeY, "XxY"
  std::optional<bool> border;              // DrawBorder
  std::optional<std::string> start_color;  // StartColor
  std::optional<std::string> end_color;    // EndColor
  std::optional<std::string> member;       // CastMemberName
};

// How messages name the options: "--start-color" on the command line, "start_color" for the
// parameters of a video editor's mixer.
enum class OptionNaming { CommandLine, Parameter };

// Raises HostError naming the option, the value and what would be valid.
void ApplySettings(const Effect& effect, MervoAsset* asset, const SettingsOptions& options,
                   OptionNaming naming = OptionNaming::CommandLine);

// The index of `value` among the field's captions (any case; spaces and dashes may be left
// out when that still names one), or a number within the field's range.
int32_t ChoiceIndex(const Effect& effect, const Field& field, const std::string& option,
                    const std::string& value);

// "#RRGGBB" as a colour value (red in the low byte); nullopt for anything else.
std::optional<uint32_t> ParseColor(const std::string& text);

// "WxH" with both at least 1; nullopt for anything else.
std::optional<std::pair<int32_t, int32_t>> ParseSize(const std::string& text);

// Sets a field, raising HostError with the plug-in's reason.
void SetInt(MervoAsset* asset, const std::string& field, int32_t value);
void SetString(MervoAsset* asset, const std::string& field, const std::string& value);

}  // namespace host
