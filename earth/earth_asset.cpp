#include "earth/earth_asset.h"

#include <iterator>
#include <memory>

#include "earth/earth_module.h"
#include "earth/earth_option_form.h"
#include "platform/kit/stream.h"

const char* const kEarthKindCaptions[6] = {"BreakDown", "Puzzle", "BreakBottom",
                                           "Run Away",  "Break",  "Step"};
const char* const kEarthDirectionCaptions[4] = {"Left-down", "Up", "Right-Up", "Down"};

namespace {

// The settings by name, for the host.
struct IntField {
  const char* name;
  int32_t TMervoEarth::*field;
};
constexpr IntField kIntFields[] = {{"Mode", &TMervoEarth::Mode},
                                   {"Direction", &TMervoEarth::Direction},
                                   {"Deformation", &TMervoEarth::Deformation},
                                   {"SizeX", &TMervoEarth::SizeX},
                                   {"SizeY", &TMervoEarth::SizeY}};

struct StringField {
  const char* name;
  std::string TMervoEarth::*field;
};
constexpr StringField kStringFields[] = {{"CastMemberName", &TMervoEarth::CastMemberName},
                                         {"CastLibName", &TMervoEarth::CastLibName}};

constexpr const char* kDrawBorder = "DrawBorder";

template <class Field, size_t N>
const Field* FindField(const Field (&fields)[N], const std::string& name) {
  for (const Field& f : fields) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

std::vector<std::string> Captions(const char* const* first, const char* const* last) {
  return std::vector<std::string>(first, last);
}

}  // namespace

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
  forms::TForm::Release(std::move(form));
  return ok;
}

bool TMervoEarth::GetIntField(const std::string& name, int32_t& value) const {
  if (name == kDrawBorder) {
    value = DrawBorder ? 1 : 0;
  } else if (const IntField* f = FindField(kIntFields, name)) {
    value = this->*(f->field);
  } else {
    return false;
  }
  return true;
}

bool TMervoEarth::SetIntField(const std::string& name, int32_t value) {
  if (name == kDrawBorder) {
    DrawBorder = value != 0;
  } else if (const IntField* f = FindField(kIntFields, name)) {
    this->*(f->field) = value;
  } else {
    return false;
  }
  return true;
}

bool TMervoEarth::GetStringField(const std::string& name, std::string& value) const {
  const StringField* f = FindField(kStringFields, name);
  if (!f) return false;
  value = this->*(f->field);
  return true;
}

bool TMervoEarth::SetStringField(const std::string& name, const std::string& value) {
  const StringField* f = FindField(kStringFields, name);
  if (!f) return false;
  this->*(f->field) = value;
  return true;
}

void TMervoEarth::GetTransitionInfo(TDXTransitionInfo& info) {
  TMervoCustom::GetTransitionInfo(info);
  info.TransitionClass = &kMervoEarthTransitionClass;
  info.DefaultDuration = 2000;
}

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
