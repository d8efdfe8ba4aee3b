#include "framework/asset.h"

#include "imaging/text_helpers.h"
#include "platform/graphics/bitmap.h"
#include "platform/kit/movie.h"
#include "platform/kit/resources.h"

void TMervoTransitionCustomAsset::DrawThumbnail(const TSurface& dc, const TRect& rect) {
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
