/*
 * Moves the eight Earth settings between the asset, a stream, the options dialog and the host. The
 * overrides that call TMervoCustom do so before touching Earth's own data, so in a stream the
 * base's part comes first. Fields and FieldBindings list the same names, the one with types,
 * ranges and captions, the other with the members behind them, so a new setting has to be added to
 * both as well as to the stream and dialog code.
 */
#include "earth/earth_asset.h"

#include <iterator>
#include <memory>

#include "earth/earth_module.h"
#include "earth/earth_option_form.h"
#include "platform/kit/stream.h"

// The index is the stored Mode, so reordering these would change what saved settings mean.
const char* const kEarthKindCaptions[6] = {"BreakDown", "Puzzle", "BreakBottom",
                                           "Run Away",  "Break",  "Step"};
const char* const kEarthDirectionCaptions[4] = {"Left-down", "Up", "Right-Up", "Down"};

namespace {

constexpr const char* kDrawBorder = "DrawBorder";

std::vector<std::string> Captions(const char* const* first, const char* const* last) {
  return std::vector<std::string>(first, last);
}

}  // namespace

// Naming and the Mode reset happen even when the base fails; its result is only passed on.
bool TMervoEarth::InitAsset() {
  const bool ok = TMervoCustom::InitAsset();
  NameMember("MervoEarth");
  Mode = 0;
  return ok;
}

bool TMervoEarth::ReadSettings(TDXStream& stream) {
  Deformation = 50;
  SizeX = 10;
  SizeY = 10;
  DrawBorder = true;
  TMervoCustom::ReadSettings(stream);
  stream.ReadInteger();  // the format version; every version so far reads alike
  // The items carry no tags, so this order must match WriteSettings exactly; one moved on one side
  // alone would land in the wrong member.
  Mode = stream.ReadInteger();
  CastMemberName = stream.ReadString();
  CastLibName = stream.ReadString();
  Direction = stream.ReadInteger();
  Deformation = stream.ReadInteger();
  SizeX = stream.ReadInteger();
  SizeY = stream.ReadInteger();
  DrawBorder = stream.ReadBoolean();
  return true;
}

bool TMervoEarth::WriteSettings(TDXStream& stream) {
  TMervoCustom::WriteSettings(stream);
  stream.WriteInteger(kStreamVersion);
  stream.WriteInteger(Mode);
  stream.WriteString(CastMemberName);
  stream.WriteString(CastLibName);
  stream.WriteInteger(Direction);
  stream.WriteInteger(Deformation);
  stream.WriteInteger(SizeX);
  stream.WriteInteger(SizeY);
  stream.WriteBoolean(DrawBorder);
  return true;
}

// The form edits copies, so closing it without OK leaves the asset as it was.
bool TMervoEarth::EditSettings() {
  auto form = std::make_unique<TFEarthOption>();
  form->Mode = Mode;
  form->CastLibName = CastLibName;
  form->CastMemberName = CastMemberName;
  form->Direction = Direction;
  form->Deformation = Deformation;
  form->SizeX = SizeX;
  form->SizeY = SizeY;
  form->DrawBorder = DrawBorder;
  const bool ok = form->ShowModal() == forms::TModalResult::mrOk;
  if (ok) {
    CastLibName = form->CastLibName;
    CastMemberName = form->CastMemberName;
    Mode = form->Mode;
    Direction = form->Direction;
    Deformation = form->Deformation;
    SizeX = form->SizeX;
    SizeY = form->SizeY;
    DrawBorder = form->DrawBorder;
  }
  // Reached with or without OK, and only after the fields have been copied out, because the form
  // is given up here.
  forms::TForm::Release(std::move(form));
  return ok;
}

// The settings by name, for the host.
const TFieldBinding kFieldBindings[] = {
    IntegerField("Mode", &TMervoEarth::Mode),
    TextField("CastMemberName", &TMervoEarth::CastMemberName),
    TextField("CastLibName", &TMervoEarth::CastLibName),
    IntegerField("Direction", &TMervoEarth::Direction),
    IntegerField("Deformation", &TMervoEarth::Deformation),
    IntegerField("SizeX", &TMervoEarth::SizeX),
    IntegerField("SizeY", &TMervoEarth::SizeY),
    FlagField("DrawBorder", &TMervoEarth::DrawBorder),
};

std::span<const TFieldBinding> TMervoEarth::FieldBindings() const {
  return kFieldBindings;
}

void TMervoEarth::GetTransitionInfo(TDXTransitionInfo& info) {
  TMervoCustom::GetTransitionInfo(info);
  info.TransitionClass = &kMervoEarthTransitionClass;
  info.DefaultDuration = 2000;
}

// The upper limits of Mode and Direction are the last caption indexes, 5 for six kinds and 3 for
// four directions, and must grow with the tables.
std::vector<TDXFieldInfo> TMervoEarth::Fields() {
  return {
      {"Mode", TDXFieldType::Integer, 0, 5,
       Captions(std::begin(kEarthKindCaptions), std::end(kEarthKindCaptions))},
      {"CastMemberName", TDXFieldType::String, 0, 0, {}},
      {"CastLibName", TDXFieldType::String, 0, 0, {}},
      {"Direction", TDXFieldType::Integer, 0, 3,
       Captions(std::begin(kEarthDirectionCaptions), std::end(kEarthDirectionCaptions))},
      {"Deformation", TDXFieldType::Integer, 0, 100, {}},
      {"SizeX", TDXFieldType::Integer, 2, 50, {}},
      {"SizeY", TDXFieldType::Integer, 2, 50, {}},
      {kDrawBorder, TDXFieldType::Boolean, 0, 1, {}},
  };
}
