#include "host/studio/dialog_font.h"

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace host::studio {
namespace {

constexpr const char* kFallbackFamily = "DejaVu Sans";

// FLTK keeps the name it is given, so each face's name lives as long as the program. FLTK's
// Xft names start with a style letter; a space is the plain style.
Fl_Font FaceOf(const std::string& family) {
  struct Face {
    std::unique_ptr<std::string> name;
    Fl_Font index;
  };
  static std::map<std::string, Face> faces;
  auto found = faces.find(family);
  if (found != faces.end()) return found->second.index;
  const Fl_Font index = Fl_Font(FL_FREE_FONT + faces.size());
  Face face{std::make_unique<std::string>(" " + family), index};
  Fl::set_font(index, face.name->c_str());
  faces.emplace(family, std::move(face));
  return index;
}

}  // namespace

bool FontconfigHas(const std::string& family) {
  if (family.empty() || !FcInit()) return false;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!pattern) return false;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool same = false;
  FcChar8* matched = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch) {
    same = strcasecmp(reinterpret_cast<const char*>(matched), family.c_str()) == 0;
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return same;
}

DialogFont DialogFontFor(const std::string& name, int32_t height) {
  DialogFont font;
  font.family = FontconfigHas(name) ? name : kFallbackFamily;
  font.face = FaceOf(font.family);
  font.size = height == 0 ? 13 : std::abs(height);
  return font;
}

}  // namespace host::studio
