/*
 * Chooses a built-in picture for an effect's kind and makes it available in the cast.
 * SupplyBuiltInCast reads the asset's mode, turns it into a caption through the effect's field,
 * and looks symbol and caption up in a table. It then either keeps a member name the cast can
 * resolve, or adds the picture and writes its name back to the asset. A picture is drawn only when
 * it is added.
 */
#include "host/lib/built_in_cast.h"

#include <cctype>

#include "host/lib/demo_pictures.h"
#include "host/lib/host_error.h"
#include "host/lib/settings_options.h"

namespace host {
namespace {

const BuiltInPicture kDrop = {"mervo-drop", "a water drop, 48 x 48 with alpha",
                              [] { return DropPicture(48); }};
const BuiltInPicture kTexture = {"mervo-texture", "a rippled texture that tiles, 128 x 128",
                                 [] { return TexturePicture(128); }};
const BuiltInPicture kEmber = {"mervo-ember", "a glowing ember, 32 x 32 with alpha",
                               [] { return EmberPicture(32); }};

// Which kinds draw with a picture, by the effect's symbol and the kind's caption.
struct KindPicture {
  const char* symbol;
  const char* kind;
  const BuiltInPicture* picture;
};
const KindPicture kKindPictures[] = {
    {"MervoWater", "Circles", &kDrop},    {"MervoWater", "Rain", &kDrop},
    {"MervoWater", "Reflect", &kTexture}, {"MervoWater", "blur", &kTexture},
    {"MervoEarth", "Break", &kTexture},   {"MervoFire", "Circle", &kEmber},
};

// A failed read gives -1, which BuiltInPictureFor answers with null, so the asset is left as it
// is.
int32_t IntField(MervoAsset* asset, const char* name) {
  int32_t value = 0;
  const MervoResult result = asset->vtbl->get_int_field(asset, name, &value);
  return MERVO_FAILED(result) ? -1 : value;
}

// A failed read and a null pointer both give "", which SupplyBuiltInCast takes as no member named.
std::string StringField(MervoAsset* asset, const char* name) {
  const char* value = nullptr;
  const MervoResult result = asset->vtbl->get_string_field(asset, name, &value);
  return MERVO_FAILED(result) || !value ? "" : value;
}

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  // Unsigned, because isdigit is undefined for negative values other than EOF, which a plain char
  // can hold for non-ASCII text.
  for (unsigned char c : text) {
    if (!std::isdigit(c)) return false;
  }
  return true;
}

// As the plug-in looks a member up: by name in any library, else by number in the first.
bool CastHolds(const HostCast& cast, const std::string& name) {
  for (const HostCast::Library& library : cast.libraries) {
    for (const auto& [number, member] : library.members) {
      if (member->name == name) return true;
    }
  }
  // Nine digits at most keep stoi within a 32-bit int: 999999999 fits, while ten digits may
  // overflow and throw. Leading zeros are accepted, so "007" finds member 7.
  if (cast.libraries.empty() || !IsNumber(name) || name.size() > 9) return false;
  return cast.libraries.front().members.count(std::stoi(name)) > 0;
}

void AddToCast(HostCast& cast, const BuiltInPicture& picture) {
  // A member already found under this name is kept, so repeated calls add no duplicate.
  if (CastHolds(cast, picture.member)) return;
  if (cast.libraries.empty()) cast.AddLibrary("Internal");
  const auto& members = cast.libraries.front().members;
  // One past the highest number, with gaps left alone: members 1 and 5 give 6. The empty case is
  // split off because rbegin needs an element.
  const int32_t number = members.empty() ? 1 : members.rbegin()->first + 1;
  cast.AddMember(1, number, picture.member).SetPicture(picture.draw());
}

}  // namespace

const BuiltInPicture* BuiltInPictureFor(const Effect& effect, int32_t mode) {
  const Field* field = effect.FindField("Mode");
  // The negative test must come before the cast to size_t, which would turn -1 into a huge index.
  if (!field || mode < 0 || size_t(mode) >= field->captions.size()) return nullptr;
  for (const KindPicture& entry : kKindPictures) {
    if (effect.symbol == entry.symbol && field->captions[size_t(mode)] == entry.kind) {
      return entry.picture;
    }
  }
  return nullptr;
}

std::vector<const BuiltInPicture*> BuiltInPictures() {
  return {&kDrop, &kTexture, &kEmber};
}

void SupplyBuiltInCast(const Effect& effect, MervoAsset* asset, HostCast& cast,
                       const std::string& cast_option) {
  if (!effect.FindField("CastMemberName")) return;
  const int32_t mode = IntField(asset, "Mode");
  const BuiltInPicture* picture = BuiltInPictureFor(effect, mode);
  if (!picture) return;
  const std::string named = StringField(asset, "CastMemberName");
  if (!named.empty() && named != picture->member) {
    if (CastHolds(cast, named)) return;
    // A built-in name the cast lacks is no error, as it may belong to another kind: "mervo-drop"
    // on Water's Reflect falls through and is replaced by "mervo-texture".
    bool built_in = false;
    for (const BuiltInPicture* other : BuiltInPictures()) built_in |= named == other->member;
    if (!built_in) {
      // FindField cannot return null here, since a picture was found only through this field and a
      // mode within its captions.
      const std::string kind = effect.FindField("Mode")->captions[size_t(mode)];
      throw HostError(effect.ShortName() + " \"" + kind + "\" draws with a picture, but the cast " +
                      "has no member \"" + named + "\": pass " + cast_option +
                      " (a PNG, JPEG or BMP), or name no member to draw with the built-in one (" +
                      picture->description + ")");
    }
  }
  AddToCast(cast, *picture);
  SetString(asset, "CastMemberName", picture->member);
}

}  // namespace host
