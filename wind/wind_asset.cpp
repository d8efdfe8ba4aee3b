/*
 * Carries the Wind settings between the places that hold them: the asset's own fields, the movie's
 * stream, the options dialog and the host's access by name. Loading and saving run the base
 * class's part first and then handle the Wind values in one shared order, so a change to either
 * side needs the same change in the other. The binding table and the field list use the same five
 * names, and a new setting has to be added to both.
 */
#include "wind/wind_asset.h"

#include <memory>

#include "platform/kit/stream.h"
#include "wind/wind_module.h"
#include "wind/wind_option_form.h"

// The defaults are set even when the base call fails; its result is only passed on. Direction is
// left alone, so a fresh object keeps 0.
bool TMervoWind::InitAsset() {
  const bool ok = TMervoCustom::InitAsset();
  NameMember("MervoWind");
  Mode = 0;
  Size = 100;
  return ok;
}

bool TMervoWind::ReadSettings(TDXStream& stream) {
  TMervoCustom::ReadSettings(stream);
  // Must still be consumed, or Mode would receive the version number and every later value would
  // shift by one.
  stream.ReadInteger();  // the format version: every version reads alike
  Mode = stream.ReadInteger();
  CastMemberName = stream.ReadString();
  CastLibName = stream.ReadString();
  Direction = stream.ReadInteger();
  Size = stream.ReadInteger();
  return true;
}

bool TMervoWind::WriteSettings(TDXStream& stream) {
  TMervoCustom::WriteSettings(stream);
  stream.WriteInteger(kFormatVersion);
  stream.WriteInteger(Mode);
  stream.WriteString(CastMemberName);
  stream.WriteString(CastLibName);
  stream.WriteInteger(Direction);
  stream.WriteInteger(Size);
  return true;
}

// The form works on copies, so any result but mrOk leaves the asset unchanged and returns false.
bool TMervoWind::EditSettings() {
  auto form = std::make_unique<TFWindOption>();
  form->Size = Size;
  form->Direction = Direction;
  form->Mode = Mode;
  const bool ok = form->ShowModal() == forms::TModalResult::mrOk;
  if (ok) {
    Size = form->Size;
    Mode = form->Mode;
    Direction = form->Direction;
  }
  // The values are copied out before this, because the move gives the form away.
  forms::TForm::Release(std::move(form));
  return ok;
}

// The settings by name, for the host.
const TFieldBinding kFieldBindings[] = {
    IntegerField("Mode", &TMervoWind::Mode),
    IntegerField("Direction", &TMervoWind::Direction),
    IntegerField("Size", &TMervoWind::Size),
    TextField("CastMemberName", &TMervoWind::CastMemberName),
    TextField("CastLibName", &TMervoWind::CastLibName),
};

std::span<const TFieldBinding> TMervoWind::FieldBindings() const {
  return kFieldBindings;
}

void TMervoWind::GetTransitionInfo(TDXTransitionInfo& info) {
  // Called first so that the base cannot overwrite the two values set below.
  TMervoCustom::GetTransitionInfo(info);
  info.TransitionClass = &kMervoWindTransitionClass;
  info.DefaultDuration = 2000;
}

// A caption's position is its Mode value, so "Push" is 2; reordering would relabel stored
// settings.
const std::vector<std::string>& TMervoWind::ModeCaptions() {
  static const std::vector<std::string> captions = {"Sand",   "SideWind", "Push",   "Black Hole",
                                                    "Expand", "Loop",     "Center", "Explosion"};
  return captions;
}

const std::vector<std::string>& TMervoWind::DirectionCaptions() {
  static const std::vector<std::string> captions = {"North", "North - East", "East", "South - East",
                                                    "South", "South - West", "West", "Nord- West"};
  return captions;
}

// The upper bound 7 goes with the eight captions of each list and has to change with them.
std::vector<TDXFieldInfo> TMervoWind::Fields() {
  return {
      {"Mode", TDXFieldType::Integer, 0, 7, ModeCaptions()},
      {"Direction", TDXFieldType::Integer, 0, 7, DirectionCaptions()},
      {"Size", TDXFieldType::Integer, 1, 100, {}},
      {"CastMemberName", TDXFieldType::String, 0, 0, {}},
      {"CastLibName", TDXFieldType::String, 0, 0, {}},
  };
}
