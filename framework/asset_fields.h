// By-name access to an asset's settings from one table of its members: the host reads and sets
// Mode, Direction, CastMemberName, ... without knowing the effect. Integers, colours and
// Booleans travel as integers (a Boolean as 0 or 1), strings as text. Each effect's asset
// supplies its table (TMervoCustom::FieldBindings); TMervoCustom answers the host from it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/types.h"

class TMervoCustom;

// One setting: its name and the member that holds it, exactly one of the four set. The members
// belong to the effect's asset class, held as members of its base (a static_cast the language
// allows for members the derived class has).
struct TFieldBinding {
  const char* Name;
  int32_t TMervoCustom::*Integer = nullptr;
  TColor TMervoCustom::*Color = nullptr;
  bool TMervoCustom::*Flag = nullptr;
  std::string TMervoCustom::*Text = nullptr;
};

template <class A>
TFieldBinding IntegerField(const char* name, int32_t A::*member) {
  return {name, static_cast<int32_t TMervoCustom::*>(member), nullptr, nullptr, nullptr};
}
template <class A>
TFieldBinding ColorField(const char* name, TColor A::*member) {
  return {name, nullptr, static_cast<TColor TMervoCustom::*>(member), nullptr, nullptr};
}
template <class A>
TFieldBinding FlagField(const char* name, bool A::*member) {
  return {name, nullptr, nullptr, static_cast<bool TMervoCustom::*>(member), nullptr};
}
template <class A>
TFieldBinding TextField(const char* name, std::string A::*member) {
  return {name, nullptr, nullptr, nullptr, static_cast<std::string TMervoCustom::*>(member)};
}
