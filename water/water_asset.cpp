/*
 * Carries the Water effect's settings (mode, cast member and library names, direction) between the
 * places that hold them. They travel to and from a stream, through a modal dialog, and to the host
 * by name through the bindings. The field list describes the same four settings with their types,
 * ranges and captions, so a new setting has to be added in each of these places.
 */
#include "water/water_asset.h"

#include <memory>

#include "platform/kit/stream.h"
#include "water/water_module.h"
#include "water/water_option_form.h"

// Position is the Mode value, so 3 is "Little Rain". Streams store only the number; reordering the
// captions would relabel saved settings.
const char* const kWaterKindCaptions[7] = {"Circles", "Rain", "splash", "Little Rain",
                                           "Reflect", "blur", "Rain 2"};
const char* const kWaterDirectionCaptions[8] = {"North", "North - East", "East", "South - East",
                                                "South", "South - West", "West", "Nord- West"};

bool TMervoWater::InitAsset() {
  const bool ok = TMervoCustom::InitAsset();
  NameMember("MervoWater");
  Mode = 0;
  return ok;
}

bool TMervoWater::ReadSettings(TDXStream& stream) {
  TMervoCustom::ReadSettings(stream);
  stream.ReadInteger();  // the format version; every version so far reads alike
  // Reads must follow the order of the writes in WriteSettings, as nothing in the stream names a
  // value.
  Mode = stream.ReadInteger();
  CastMemberName = stream.ReadString();
  CastLibName = stream.ReadString();
  Direction = stream.ReadInteger();
  return true;
}

bool TMervoWater::WriteSettings(TDXStream& stream) {
  TMervoCustom::WriteSettings(stream);
  // Fills the integer that ReadSettings skips; without it Mode would be swallowed as the version.
  stream.WriteInteger(kStreamVersion);
  stream.WriteInteger(Mode);
  stream.WriteString(CastMemberName);
  stream.WriteString(CastLibName);
  stream.WriteInteger(Direction);
  return true;
}

bool TMervoWater::EditSettings() {
  auto form = std::make_unique<TFWaterOption>();
  form->Mode = Mode;
  form->CastLibName = CastLibName;
  form->CastMemberName = CastMemberName;
  form->Direction = Direction;
  const bool ok = form->ShowModal() == forms::TModalResult::mrOk;
  if (ok) {
    // Copied back only on OK, so cancelling leaves the settings untouched.
    CastLibName = form->CastLibName;
    CastMemberName = form->CastMemberName;
    Mode = form->Mode;
    Direction = form->Direction;
  }
  // Ownership of the form passes on here, so its values must be read before this.
  forms::TForm::Release(std::move(form));
  return ok;
}

// The settings by name, for the host.
const TFieldBinding kFieldBindings[] = {
    IntegerField("Mode", &TMervoWater::Mode),
    TextField("CastMemberName", &TMervoWater::CastMemberName),
    TextField("CastLibName", &TMervoWater::CastLibName),
    IntegerField("Direction", &TMervoWater::Direction),
};

std::span<const TFieldBinding> TMervoWater::FieldBindings() const {
  return kFieldBindings;
}

void TMervoWater::GetTransitionInfo(TDXTransitionInfo& info) {
  TMervoCustom::GetTransitionInfo(info);
  info.TransitionClass = &kMervoWaterTransitionClass;
  info.DefaultDuration = 2000;
}

std::vector<TDXFieldInfo> TMervoWater::Fields() {
  // Bounds follow the caption tables: seven captions give 0 to 6, eight give 0 to 7.
  return {
      {"Mode", TDXFieldType::Integer, 0, 6,
       std::vector<std::string>(std::begin(kWaterKindCaptions), std::end(kWaterKindCaptions))},
      {"CastMemberName", TDXFieldType::String, 0, 0, {}},
      {"CastLibName", TDXFieldType::String, 0, 0, {}},
      {"Direction", TDXFieldType::Integer, 0, 7,
       std::vector<std::string>(std::begin(kWaterDirectionCaptions),
                                std::end(kWaterDirectionCaptions))},
  };
}
