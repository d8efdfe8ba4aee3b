// TMervoWind: the asset of the Wind transition. It holds the author's settings, gives a new
// asset its defaults, stores them in the movie and shows the options dialog.
//
// Settings stream, in order: format version 1 (ignored when read), Mode, CastMemberName,
// CastLibName, Direction, Size. A new asset writes 20 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/asset.h"

class TMervoWind : public TMervoCustom {
 public:
  int32_t Mode = 0;       // 0 "Sand" .. 7 "Explosion"
  int32_t Direction = 0;  // 0 "North" .. 7 "Nord- West", for "SideWind" and "Push"
  int32_t Size = 0;       // radius percentage of "Loop", "Center" and "Explosion"
  // Stored and restored only: no control edits them and the renderer does not use them.
  std::string CastMemberName;
  std::string CastLibName;

  // Names the holding member "MervoWind"; Mode 0, Size 100.
  bool InitAsset() override;
  bool ReadSettings(TDXStream& stream) override;
  bool WriteSettings(TDXStream& stream) override;
  // Shows the options dialog and copies its values back on OK.
  bool EditSettings() override;

  // The renderer is TMervoWindTransition; 2000 ms by default.
  static void GetTransitionInfo(TDXTransitionInfo& info);
  // The settings as the host may set them by name, with the dialog's ranges and captions.
  static std::vector<TDXFieldInfo> Fields();

  // The dialog's captions, by Mode and by Direction.
  static const std::vector<std::string>& ModeCaptions();
  static const std::vector<std::string>& DirectionCaptions();

  static constexpr int32_t kFormatVersion = 1;

 protected:
  std::span<const TFieldBinding> FieldBindings() const override;
};
