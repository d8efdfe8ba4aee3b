// The face a dialog's text is drawn in: the form's own font where fontconfig has it, otherwise
// DejaVu Sans (Debian carries no Verdana).
#pragma once

#include <FL/Enumerations.H>

#include <string>

namespace host::studio {

struct DialogFont {
  Fl_Font face = FL_HELVETICA;
  int size = 13;       // pixels
  std::string family;  // the family fontconfig gave, for messages
};

// `height` as a form stores it: negative for a character height in pixels; 0 gives 13.
DialogFont DialogFontFor(const std::string& name, int32_t height);

// True when fontconfig's best match for `family` is that family itself, not a stand-in.
bool FontconfigHas(const std::string& family);

}  // namespace host::studio
