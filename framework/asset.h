// The asset bases every effect's asset derives from.
//
// TMervoTransitionCustomAsset draws the thumbnail; TMervoCustom describes the transition family
// to the host, names a new asset's cast member and supplies the default capabilities. Neither
// stores any settings: an asset's stream holds the effect's items alone.
#pragma once

#include "platform/kit/classes.h"

class TMervoTransitionCustomAsset : public TDXTransitionAsset {
 public:
  // Stretches the library's 80 x 60 "THUMB" picture over `rect` of `dc` (plain source copy).
  void DrawThumbnail(const TSurface& dc, const TRect& rect) override;
};

class TMervoCustom : public TMervoTransitionCustomAsset {
 public:
  // Names the holding cast member "MervoTransition".
  bool InitAsset() override;

  // Symbol and display name: the class name without its first letter; category
  // "MervoTransitions"; icon "MERVOBMP"; flags 0 and 3.
  static void GetAssetInfo(const TDXClass& self, TDXAssetInfo& info);
  // Capabilities A and B, not C; a default duration of 2 (each effect sets its own).
  static void GetTransitionInfo(TDXTransitionInfo& info);

 protected:
  // Sets the Name of the holding cast member, when the host gave one.
  void NameMember(const char* name);
};

template <class A>
TDXObject* CreateAssetObject(TDXAsset*) {
  return new A();
}
