/*
 * Turns the settings a user gives into field values and sets them on an asset. ApplySettings takes
 * the options in a fixed order and, for each one given, has the field looked up in the effect's
 * description, the value converted or checked where its kind calls for it, and the result passed
 * to the plug-in through SetInt or SetString. The first problem raises HostError, and fields set
 * before it stay set. Messages about a bad option name it in the caller's own style, as a
 * parameter or a command-line option.
 */
#include "host/lib/settings_options.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "host/lib/host_error.h"

namespace host {
namespace {

std::string Lower(const std::string& text) {
  std::string lower;
  for (unsigned char c : text) lower += char(std::tolower(c));
  return lower;
}

// Letters and digits only, lower case: "North - East" and "northeast" meet.
std::string Loose(const std::string& text) {
  std::string loose;
  for (unsigned char c : text) {
    if (std::isalnum(c)) loose += char(std::tolower(c));
  }
  return loose;
}

// The whole text must be one decimal number that fits 32 bits: "-5" is read, while "", "+5", " 5",
// "5x" and an overflowing number give nothing.
std::optional<int32_t> ParseInt(const std::string& text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string SettingNames(const Effect& effect) {
  std::string names;
  for (const Field& field : effect.fields) names += (names.empty() ? "" : ", ") + field.name;
  return names;
}

// Some callers drop the returned field and call this only to refuse an effect that lacks it before
// anything is set.
const Field& Require(const Effect& effect, const std::string& field, const std::string& option) {
  if (const Field* found = effect.FindField(field)) return *found;
  throw HostError(effect.ShortName() + " has no setting for " + option + "; its settings are " +
                  SettingNames(effect));
}

std::string Range(const Field& field) {
  return std::to_string(field.min) + " to " + std::to_string(field.max);
}

void CheckRange(const Effect& effect, const Field& field, const std::string& option,
                int32_t value) {
  // A field whose max is not above its min, such as one left at the defaults of 0 and 0, counts as
  // having no range, so every value passes. Otherwise both ends are allowed.
  if (field.max > field.min && (value < field.min || value > field.max)) {
    throw HostError(option + " " + std::to_string(value) + " is out of range for " +
                    effect.ShortName() + ": " + Range(field));
  }
}

std::string CaptionList(const Field& field) {
  std::string list;
  for (size_t i = 0; i < field.captions.size(); ++i) {
    list += (i ? ", " : "") + std::to_string(i) + " \"" + field.captions[i] + "\"";
  }
  return list;
}

void SetColor(const Effect& effect, MervoAsset* asset, const std::string& field,
              const std::string& option, const std::string& text) {
  // Checked before the text is parsed, so an effect without this colour is reported as such even
  // when the colour is malformed too.
  Require(effect, field, option);
  const std::optional<uint32_t> color = ParseColor(text);
  if (!color) throw HostError(option + " \"" + text + "\" is not a colour of the form #RRGGBB");
  SetInt(asset, field, int32_t(*color));
}

void SetNumber(const Effect& effect, MervoAsset* asset, const std::string& field,
               const std::string& option, int32_t value) {
  CheckRange(effect, Require(effect, field, option), option, value);
  SetInt(asset, field, value);
}

}  // namespace

// Tries the value as a number, then as a caption ignoring case, then as a caption ignoring spaces
// and punctuation as well. Text that reads as a number is settled by the range check alone and
// never compared with captions.
int32_t ChoiceIndex(const Effect& effect, const Field& field, const std::string& option,
                    const std::string& value) {
  const std::string valid = field.captions.empty() ? "a number from " + Range(field)
                                                   : CaptionList(field) + ", by caption or number";
  if (const std::optional<int32_t> number = ParseInt(value)) {
    // With captions the valid numbers are their indices, whatever the field's min and max say:
    // three captions allow 0 to 2.
    const int32_t last = field.captions.empty() ? field.max : int32_t(field.captions.size()) - 1;
    const int32_t first = field.captions.empty() ? field.min : 0;
    if (*number < first || *number > last) {
      throw HostError(option + " " + value + " is not one of " + effect.ShortName() +
                      "'s: " + valid);
    }
    return *number;
  }
  // Goes before the loose pass so that a caption typed in full wins even where another differs
  // from it only in punctuation.
  for (size_t i = 0; i < field.captions.size(); ++i) {
    if (Lower(field.captions[i]) == Lower(value)) return int32_t(i);
  }
  int32_t loose_match = -1;
  for (size_t i = 0; i < field.captions.size(); ++i) {
    if (Loose(field.captions[i]) == Loose(value) && !Loose(value).empty()) {
      // -1 means no match yet and -2 more than one. This test must come before the next: the other
      // way round, a first match would be stored and at once taken for a second. After -2 neither
      // test holds, so an ambiguous value ends in the error below.
      if (loose_match >= 0) loose_match = -2;
      if (loose_match == -1) loose_match = int32_t(i);
    }
  }
  if (loose_match >= 0) return loose_match;
  throw HostError(option + " \"" + value + "\" is not one of " + effect.ShortName() +
                  "'s: " + valid);
}

// Takes exactly a # and six hex digits of either case. "#FF8000" is read as 0xFF8000 and returned
// as 0x0080FF, which always fits a non-negative int32_t.
std::optional<uint32_t> ParseColor(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  uint32_t rgb = 0;
  for (size_t i = 1; i < 7; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isxdigit(c)) return std::nullopt;
    rgb = rgb * 16 + uint32_t(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  // #RRGGBB reads red first; a colour value keeps red in the low byte.
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// Splits at the first x, so "8x6" gives 8 and 6, while "8x6x2" fails because "6x2" is no number. A
// missing or zero part fails too.
std::optional<std::pair<int32_t, int32_t>> ParseSize(const std::string& text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  const std::optional<int32_t> w = ParseInt(text.substr(0, x));
  const std::optional<int32_t> h = ParseInt(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1) return std::nullopt;
  return std::make_pair(*w, *h);
}

// Checks neither the field's presence nor its range; callers here do that first, and a refusal by
// the plug-in itself is raised with its own error text.
void SetInt(MervoAsset* asset, const std::string& field, int32_t value) {
  const MervoResult result = asset->vtbl->set_int_field(asset, field.c_str(), value);
  if (MERVO_FAILED(result)) {
    throw HostError("cannot set " + field + ": " + AssetError(asset, result));
  }
}

void SetString(MervoAsset* asset, const std::string& field, const std::string& value) {
  const MervoResult result = asset->vtbl->set_string_field(asset, field.c_str(), value.c_str());
  if (MERVO_FAILED(result)) {
    throw HostError("cannot set " + field + ": " + AssetError(asset, result));
  }
}

void ApplySettings(const Effect& effect, MervoAsset* asset, const SettingsOptions& options,
                   OptionNaming naming) {
  // "start_color" as the parameter, "--start-color" as the command-line option.
  const auto name = [naming](std::string option) {
    if (naming == OptionNaming::Parameter) return option;
    for (char& c : option) c = c == '_' ? '-' : c;
    return "--" + option;
  };
  if (options.kind) {
    const std::string option = name("kind");
    SetInt(asset, "Mode",
           ChoiceIndex(effect, Require(effect, "Mode", option), option, *options.kind));
  }
  if (options.direction) {
    const std::string option = name("direction");
    const Field& field = Require(effect, "Direction", option);
    SetInt(asset, "Direction", ChoiceIndex(effect, field, option, *options.direction));
  }
  if (options.size) SetNumber(effect, asset, "Size", name("size"), *options.size);
  if (options.deformation) {
    SetNumber(effect, asset, "Deformation", name("deformation"), *options.deformation);
  }
  if (options.pieces) {
    const std::string option = name("pieces");
    const std::optional<std::pair<int32_t, int32_t>> pieces = ParseSize(*options.pieces);
    if (!pieces) {
      throw HostError(option + " \"" + *options.pieces + "\" is not of the form XxY (e.g. 8x6)");
    }
    // Both halves are reported under the one option the user gave. SizeX is already set by the
    // time SizeY is checked.
    SetNumber(effect, asset, "SizeX", option, pieces->first);
    SetNumber(effect, asset, "SizeY", option, pieces->second);
  }
  // An option given as false still writes 0; only one not given leaves the asset's value alone.
  if (options.border) {
    Require(effect, "DrawBorder", name("border"));
    SetInt(asset, "DrawBorder", *options.border ? 1 : 0);
  }
  if (options.start_color) {
    SetColor(effect, asset, "StartColor", name("start_color"), *options.start_color);
  }
  if (options.end_color) {
    SetColor(effect, asset, "EndColor", name("end_color"), *options.end_color);
  }
  if (options.member) {
    Require(effect, "CastMemberName", name("member"));
    SetString(asset, "CastMemberName", *options.member);
  }
}

}  // namespace host
