// By-name access to an asset's settings from one table of its members: the host reads and sets
// Mode, Direction, CastMemberName, ... without knowing the effect. Integers, colours and
// Booleans travel as integers (a Boolean as 0 or 1), strings as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/types.h"

template <class A>
struct TFieldBinding {
  const char* Name;
  int32_t A::*Integer = nullptr;
  TColor A::*Color = nullptr;
  bool A::*Flag = nullptr;
  std::string A::*Text = nullptr;
};

template <class A>
constexpr TFieldBinding<A> IntegerField(const char* name, int32_t A::*member) {
  return {name, member, nullptr, nullptr, nullptr};
}
template <class A>
constexpr TFieldBinding<A> ColorField(const char* name, TColor A::*member) {
  return {name, nullptr, member, nullptr, nullptr};
}
template <class A>
constexpr TFieldBinding<A> FlagField(const char* name, bool A::*member) {
  return {name, nullptr, nullptr, member, nullptr};
}
template <class A>
constexpr TFieldBinding<A> TextField(const char* name, std::string A::*member) {
  return {name, nullptr, nullptr, nullptr, member};
}

template <class A, size_t N>
const TFieldBinding<A>* FindFieldBinding(const TFieldBinding<A> (&table)[N],
                                         const std::string& name) {
  for (const TFieldBinding<A>& field : table) {
    if (name == field.Name) return &field;
  }
  return nullptr;
}

// False for an unknown name or a field of the other type.
template <class A, size_t N>
bool GetBoundInt(const A& asset, const TFieldBinding<A> (&table)[N], const std::string& name,
                 int32_t& value) {
  const TFieldBinding<A>* field = FindFieldBinding(table, name);
  if (!field) return false;
  if (field->Integer) {
    value = asset.*(field->Integer);
  } else if (field->Color) {
    value = int32_t(asset.*(field->Color));
  } else if (field->Flag) {
    value = asset.*(field->Flag) ? 1 : 0;
  } else {
    return false;
  }
  return true;
}

template <class A, size_t N>
bool SetBoundInt(A& asset, const TFieldBinding<A> (&table)[N], const std::string& name,
                 int32_t value) {
  const TFieldBinding<A>* field = FindFieldBinding(table, name);
  if (!field) return false;
  if (field->Integer) {
    asset.*(field->Integer) = value;
  } else if (field->Color) {
    asset.*(field->Color) = TColor(value);
  } else if (field->Flag) {
    asset.*(field->Flag) = value != 0;
  } else {
    return false;
  }
  return true;
}

template <class A, size_t N>
bool GetBoundText(const A& asset, const TFieldBinding<A> (&table)[N], const std::string& name,
                  std::string& value) {
  const TFieldBinding<A>* field = FindFieldBinding(table, name);
  if (!field || !field->Text) return false;
  value = asset.*(field->Text);
  return true;
}

template <class A, size_t N>
bool SetBoundText(A& asset, const TFieldBinding<A> (&table)[N], const std::string& name,
                  const std::string& value) {
  const TFieldBinding<A>* field = FindFieldBinding(table, name);
  if (!field || !field->Text) return false;
  asset.*(field->Text) = value;
  return true;
}
