// The asset bases every effect's asset derives from.
//
// TMervoTransitionCustomAsset draws the thumbnail; TMervoCustom describes the transition family
// to the host, names a new asset's cast member and supplies the default capabilities. Neither
// stores any settings: an asset's stream holds the effect's items alone.
#pragma once

#include <span>

#include "framework/asset_fields.h"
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

  // The settings by name, from the effect's FieldBindings. False for an unknown name or a field
  // of the other type.
  bool GetIntField(const std::string& name, int32_t& value) const override;
  bool SetIntField(const std::string& name, int32_t value) override;
  bool GetStringField(const std::string& name, std::string& value) const override;
  bool SetStringField(const std::string& name, const std::string& value) override;

  // Symbol and display name: the class name without its first letter; category
  // "MervoTransitions"; icon "MERVOBMP"; flags 0 and 3.
  static void GetAssetInfo(const TDXClass& self, TDXAssetInfo& info);
  // Capabilities A and B, not C; a default duration of 2 (each effect sets its own).
  static void GetTransitionInfo(TDXTransitionInfo& info);

 protected:
  // Sets the Name of the holding cast member, when the host gave one.
  void NameMember(const char* name);
  // The effect's settings and the members that hold them; none in the base.
  virtual std::span<const TFieldBinding> FieldBindings() const { return {}; }

 private:
  const TFieldBinding* FindField(const std::string& name) const;
};

template <class A>
TDXObject* CreateAssetObject(TDXAsset*) {
  return new A();
}
