/*
 * Turns text into transition settings through one table that pairs each parameter name with a
 * function parsing and storing its value. ParseTransitionArgument cuts a whole argument at its
 * outer commas, takes effect and kind from the first piece and hands the others to
 * SetTransitionParameter, which looks the name up in the table. Bad text raises HostError on the
 * way, while an unknown name comes back as false, so that the caller can word that message.
 * Overlay works on sets already parsed and merges one over another.
 */
#include "host/lib/transition_argument.h"

#include <charconv>

#include "host/lib/base64.h"
#include "host/lib/host_error.h"

namespace host {
namespace {

std::string Named(const std::string& name, const std::string& value) {
  return name + " \"" + value + "\"";
}

// The whole text must be the number: from_chars stops at the first character that does not fit, so
// "8x" gives 8 but leaves end short of the text's end and is refused. Leading spaces, a plus sign
// and values beyond 32 bits are refused too; a minus sign is accepted, so range checks are left to
// the caller.
int32_t Integer(const std::string& name, const std::string& value) {
  int32_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    throw HostError(Named(name, value) + " is not a whole number");
  }
  return number;
}

// An empty `from` leaves `to` alone, so an overlay can replace a value but not clear one.
template <class T>
void Take(std::optional<T>& to, const std::optional<T>& from) {
  if (from) to = from;
}

using Setter = void (*)(TransitionParameters&, const std::string& name, const std::string& value);

struct Parameter {
  const char* name;
  Setter set;
};

// The lambdas capture nothing, which lets them convert to the plain function pointers of Setter.
// Those for kind, direction, pieces, colours, cast and member store the text unchecked. A name
// added here also belongs in kTransitionParameterNames, which is kept by hand.
const Parameter kParameters[] = {
    {"kind", [](TransitionParameters& p, const std::string&,
                const std::string& v) { p.settings.kind = v; }},
    {"direction", [](TransitionParameters& p, const std::string&,
                     const std::string& v) { p.settings.direction = v; }},
    {"size", [](TransitionParameters& p, const std::string& n,
                const std::string& v) { p.settings.size = Integer(n, v); }},
    {"deformation", [](TransitionParameters& p, const std::string& n,
                       const std::string& v) { p.settings.deformation = Integer(n, v); }},
    {"pieces", [](TransitionParameters& p, const std::string&,
                  const std::string& v) { p.settings.pieces = v; }},
    {"border",
     [](TransitionParameters& p, const std::string& n, const std::string& v) {
       if (v != "0" && v != "1") throw HostError(Named(n, v) + " is not 0 or 1");
       p.settings.border = v == "1";
     }},
    {"start_color", [](TransitionParameters& p, const std::string&,
                       const std::string& v) { p.settings.start_color = v; }},
    {"end_color", [](TransitionParameters& p, const std::string&,
                     const std::string& v) { p.settings.end_color = v; }},
    {"cast", [](TransitionParameters& p, const std::string&, const std::string& v) { p.cast = v; }},
    {"member", [](TransitionParameters& p, const std::string&,
                  const std::string& v) { p.settings.member = v; }},
    {"settings",
     [](TransitionParameters& p, const std::string& n, const std::string& v) {
       p.stored = DecodeBase64(v);
       if (!p.stored) throw HostError(n + " is not base64 text");
     }},
    {"duration",
     [](TransitionParameters& p, const std::string& n, const std::string& v) {
       p.duration = Integer(n, v);
       if (*p.duration < 0) throw HostError(Named(n, v) + " is negative");
     }},
    {"easing",
     [](TransitionParameters& p, const std::string& n, const std::string& v) {
       p.easing = ParseEasing(v);
       if (!p.easing) throw HostError(Named(n, v) + " is not " + kEasingChoices);
     }},
};

// Splits at commas outside parentheses: cubic-bezier(0.4,0,0.2,1) stays whole.
std::vector<std::string> SplitSettings(const std::string& text) {
  // Starting with one empty piece means front() exists even for empty text, and "a,,b" keeps its
  // empty middle piece for the caller to refuse.
  std::vector<std::string> parts(1);
  int depth = 0;
  for (const char c : text) {
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (c == ',' && depth == 0) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

const char* const kTransitionParameterNames =
    "kind, direction, size, deformation, pieces, border, start_color, end_color, cast, member, "
    "settings, duration, easing";

void TransitionParameters::Overlay(const TransitionParameters& top) {
  SettingsOptions& s = settings;
  const SettingsOptions& t = top.settings;
  Take(s.kind, t.kind);
  Take(s.direction, t.direction);
  Take(s.size, t.size);
  Take(s.deformation, t.deformation);
  Take(s.pieces, t.pieces);
  Take(s.border, t.border);
  Take(s.start_color, t.start_color);
  Take(s.end_color, t.end_color);
  Take(s.member, t.member);
  if (!top.cast.empty()) cast = top.cast;
  // The stream and the name messages give it move together; otherwise an error could blame the
  // wrong source.
  if (top.stored) {
    stored = top.stored;
    stored_from = top.stored_from;
  }
  Take(duration, top.duration);
  Take(easing, top.easing);
}

bool SetTransitionParameter(TransitionParameters& parameters, const std::string& name,
                            const std::string& value) {
  // Names must match exactly, case included. False means nothing was changed.
  for (const Parameter& parameter : kParameters) {
    if (name == parameter.name) {
      parameter.set(parameters, name, value);
      return true;
    }
  }
  return false;
}

TransitionArgument ParseTransitionArgument(const std::string& text) {
  const std::vector<std::string> parts = SplitSettings(text);
  TransitionArgument argument;
  const std::string head = Trimmed(parts.front());
  const size_t colon = head.find(':');
  // Without a colon the position is npos, and substr then takes the whole head. Only the first
  // colon divides: "A:b:c" has the kind "b:c".
  argument.effect = Trimmed(head.substr(0, colon));
  if (argument.effect.empty()) {
    throw HostError("\"" + text + "\" names no effect: EFFECT[:KIND][,NAME=VALUE...], e.g. " +
                    "Earth:Puzzle,pieces=8x6,border");
  }
  if (colon != std::string::npos) {
    const std::string kind = Trimmed(head.substr(colon + 1));
    if (kind.empty()) throw HostError("\"" + text + "\" has nothing after the colon (the kind)");
    argument.parameters.settings.kind = kind;
  }
  // Settings apply from left to right, so a repeated name keeps its last value, and a later
  // kind=... replaces the one after the colon.
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string part = Trimmed(parts[i]);
    // Only the first equals sign divides, so base64 padding stays in the value: "settings=QUI="
    // gives "QUI=".
    const size_t equals = part.find('=');
    const std::string name = Trimmed(part.substr(0, equals));
    // A bare name is a flag: "border" is border=1.
    const std::string value = equals == std::string::npos ? "1" : Trimmed(part.substr(equals + 1));
    if (name.empty()) throw HostError("\"" + text + "\" has an empty setting between commas");
    if (equals == std::string::npos && name != "border") {
      throw HostError("\"" + text + "\": " + name + " needs a value (" + name + "=VALUE)");
    }
    if (!SetTransitionParameter(argument.parameters, name, value)) {
      throw HostError("\"" + text + "\": " + name + " is not a setting; the settings are " +
                      kTransitionParameterNames);
    }
  }
  return argument;
}

}  // namespace host
