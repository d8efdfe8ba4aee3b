/*
 * Answers the host about an effect's asset: its thumbnail, its listing and capabilities, and its
 * settings by name. The four setting accessors share one path: FindField looks the name up in the
 * table that FieldBindings returns, and the entry's member pointer, applied to this object,
 * reaches the value. An unknown name or a field of the wrong type gives false and changes nothing.
 */
#include "framework/asset.h"

#include "imaging/text_helpers.h"
#include "platform/graphics/bitmap.h"
#include "platform/kit/movie.h"
#include "platform/kit/resources.h"

void TMervoTransitionCustomAsset::DrawThumbnail(const TSurface& dc, const TRect& rect) {
  // The base draws first, so the stretched picture lands on top of whatever it painted.
  TDXTransitionAsset::DrawThumbnail(dc, rect);
  TBitmap thumb;
  LoadBitmapResource("THUMB", thumb);
  thumb.SetPixelFormat(TPixelFormat::pf32bit);
  StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
             thumb.Surface(), 0, 0, thumb.Width(), thumb.Height());
}

bool TMervoCustom::InitAsset() {
  NameMember("MervoTransition");
  return true;
}

void TMervoCustom::NameMember(const char* name) {
  if (Member()) Member()->SetName(name);
}

void TMervoCustom::GetAssetInfo(const TDXClass& self, TDXAssetInfo& info) {
  info.Symbol = text::StrFrom(self.Name, 2);
  info.DisplayName = text::StrFrom(self.Name, 2);
  info.IconName = "MERVOBMP";
  info.Category = "MervoTransitions";
  info.Flags = (1u << 0) | (1u << 3);
}

void TMervoCustom::GetTransitionInfo(TDXTransitionInfo& info) {
  info.CapsA = true;
  info.CapsB = true;
  info.CapsC = false;
  info.DefaultDuration = 2;
}

// The first exact, case-sensitive match wins. The result points into the table itself, so a
// FieldBindings override must return storage that outlives the call, not a local array.
const TFieldBinding* TMervoCustom::FindField(const std::string& name) const {
  for (const TFieldBinding& field : FieldBindings()) {
    if (name == field.Name) return &field;
  }
  return nullptr;
}

bool TMervoCustom::GetIntField(const std::string& name, int32_t& value) const {
  const TFieldBinding* field = FindField(name);
  if (!field) return false;
  if (field->Integer) {
    value = this->*(field->Integer);
  } else if (field->Color) {
    value = int32_t(this->*(field->Color));
  } else if (field->Flag) {
    value = this->*(field->Flag) ? 1 : 0;
  } else {
    return false;
  }
  return true;
}

bool TMervoCustom::SetIntField(const std::string& name, int32_t value) {
  const TFieldBinding* field = FindField(name);
  if (!field) return false;
  if (field->Integer) {
    this->*(field->Integer) = value;
  } else if (field->Color) {
    this->*(field->Color) = TColor(value);
  } else if (field->Flag) {
    // Any nonzero value sets the flag, so writing 5 reads back as 1 through GetIntField.
    this->*(field->Flag) = value != 0;
  } else {
    return false;
  }
  return true;
}

bool TMervoCustom::GetStringField(const std::string& name, std::string& value) const {
  const TFieldBinding* field = FindField(name);
  if (!field || !field->Text) return false;
  value = this->*(field->Text);
  return true;
}

bool TMervoCustom::SetStringField(const std::string& name, const std::string& value) {
  const TFieldBinding* field = FindField(name);
  if (!field || !field->Text) return false;
  this->*(field->Text) = value;
  return true;
}
