/*
 * Registers an effect's asset and transition classes at most once per caller's flag, throwing
 * std::logic_error for identifier text that does not parse.
 */
#include "framework/effect_module.h"

#include <stdexcept>
#include <string>

namespace {

TGUID Identifier(const char* text) {
  TGUID guid{};
  if (!ParseGUID(text, guid)) throw std::logic_error(std::string("Bad class identifier ") + text);
  return guid;
}

}  // namespace

void RegisterEffectClasses(bool& registered, const TDXClass& asset, const char* asset_identifier,
                           const TDXClass& transition, const char* transition_identifier) {
  if (registered) return;
  // Set before the identifiers are parsed, so a throwing call also counts.
  registered = true;
  RegisterPluginClass(asset, Identifier(asset_identifier));
  RegisterPluginClass(transition, Identifier(transition_identifier));
}
