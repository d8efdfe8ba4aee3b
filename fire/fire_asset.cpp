/*
 * Moves the Fire settings between the asset's fields and a stream, the options dialog and the
 * host. The stream holds bare values without names, so reading and writing must keep to one order.
 * The dialog works on copies in the form, which come back only on OK. For the host, one table
 * binds names to the fields, and Fields describes the same names with their ranges and captions.
 */
#include "fire/fire_asset.h"

#include <iterator>
#include <memory>

#include "fire/fire_module.h"
#include "fire/fire_option_form.h"
#include "platform/kit/stream.h"

// The index is the stored Mode, so changing the order would give saved settings another kind: 4 is
// "Burning page 2".
const char* const kFireKindCaptions[7] = {"Circle",       "BurningCenter",  "Burning Center 2",
                                          "Burning Page", "Burning page 2", "Real Fire",
                                          "Rotation"};
const char* const kFireDirectionCaptions[4] = {"North", "East", "South", "West"};

// The name and Mode are set even when the base reports failure; its result is only passed on.
bool TMervoFire::InitAsset() {
  const bool ok = TMervoCustom::InitAsset();
  NameMember("MervoFire");
  Mode = 0;
  return ok;
}

bool TMervoFire::ReadSettings(TDXStream& stream) {
  TMervoCustom::ReadSettings(stream);
  // The value is dropped, but the read has to stay: without it Mode would receive the version and
  // each later setting its neighbour's value.
  stream.ReadInteger();  // the format version; every version so far reads alike
  Mode = stream.ReadInteger();
  CastMemberName = stream.ReadString();
  CastLibName = stream.ReadString();
  Direction = stream.ReadInteger();
  StartColor = TColor(stream.ReadInteger());
  EndColor = TColor(stream.ReadInteger());
  return true;
}

bool TMervoFire::WriteSettings(TDXStream& stream) {
  // The base's items go first, because ReadSettings lets the base read before it takes the
  // version.
  TMervoCustom::WriteSettings(stream);
  stream.WriteInteger(kStreamVersion);
  stream.WriteInteger(Mode);
  stream.WriteString(CastMemberName);
  stream.WriteString(CastLibName);
  stream.WriteInteger(Direction);
  stream.WriteInteger(int32_t(StartColor));
  stream.WriteInteger(int32_t(EndColor));
  return true;
}

bool TMervoFire::EditSettings() {
  auto form = std::make_unique<TFFireOption>();
  form->Mode = Mode;
  form->CastLibName = CastLibName;
  form->CastMemberName = CastMemberName;
  form->Direction = Direction;
  form->StartColor = StartColor;
  form->EndColor = EndColor;
  // By the time this returns with mrOk, BtOkClick has moved the controls' values into the form's
  // fields, which are copied below.
  const bool ok = form->ShowModal() == forms::TModalResult::mrOk;
  if (ok) {
    CastLibName = form->CastLibName;
    CastMemberName = form->CastMemberName;
    Mode = form->Mode;
    Direction = form->Direction;
    StartColor = form->StartColor;
    EndColor = form->EndColor;
  }
  // Comes last on both paths: the move gives the form away, so its fields must have been read by
  // now.
  forms::TForm::Release(std::move(form));
  return ok;
}

// The settings by name, for the host.
const TFieldBinding kFieldBindings[] = {
    IntegerField("Mode", &TMervoFire::Mode),
    TextField("CastMemberName", &TMervoFire::CastMemberName),
    TextField("CastLibName", &TMervoFire::CastLibName),
    IntegerField("Direction", &TMervoFire::Direction),
    ColorField("StartColor", &TMervoFire::StartColor),
    ColorField("EndColor", &TMervoFire::EndColor),
};

// The table has static storage, so the span stays valid after the call.
std::span<const TFieldBinding> TMervoFire::FieldBindings() const {
  return kFieldBindings;
}

void TMervoFire::GetTransitionInfo(TDXTransitionInfo& info) {
  // The base runs first, so the class and duration set below stand over whatever it filled in.
  TMervoCustom::GetTransitionInfo(info);
  info.TransitionClass = &kMervoFireTransitionClass;
  info.DefaultDuration = 2000;
}

// The upper limits 6 and 3 are the last indexes of the caption arrays; a caption added there needs
// its limit raised here.
std::vector<TDXFieldInfo> TMervoFire::Fields() {
  return {
      {"Mode", TDXFieldType::Integer, 0, 6,
       std::vector<std::string>(std::begin(kFireKindCaptions), std::end(kFireKindCaptions))},
      {"CastMemberName", TDXFieldType::String, 0, 0, {}},
      {"CastLibName", TDXFieldType::String, 0, 0, {}},
      {"Direction", TDXFieldType::Integer, 0, 3,
       std::vector<std::string>(std::begin(kFireDirectionCaptions),
                                std::end(kFireDirectionCaptions))},
      // The colour dialog offers any colour; 0 with the other colour 0 means the built-in ones.
      {"StartColor", TDXFieldType::Color, 0, 0xFFFFFF, {}},
      {"EndColor", TDXFieldType::Color, 0, 0xFFFFFF, {}},
  };
}
