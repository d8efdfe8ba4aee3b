// TMervoFire: the settings of one Fire transition in a movie, their stream, their dialog, and
// what the host learns about the transition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/asset.h"
#include "platform/graphics/types.h"

class TMervoFire : public TMervoCustom {
 public:
  int32_t Mode = 0;            // the kind, 0 .. 6
  std::string CastMemberName;  // the bitmap "Circle" stamps
  std::string CastLibName;     // stored and edited; the renderer always uses the first cast library
  int32_t Direction = 0;       // 0 .. 3, for "Burning page 2"
  TColor StartColor = 0;       // the hottest flame colour; 0 with EndColor 0: the built-in colours
  TColor EndColor = 0;         // the colour of the middle of the flame ramp

  // The settings stream format; the first item of every stream.
  static constexpr int32_t kStreamVersion = 1;

  bool InitAsset() override;
  // Reads the version (any value is accepted) and the six settings; a short stream raises
  // EDXStreamError, keeping what was read before.
  bool ReadSettings(TDXStream& stream) override;
  bool WriteSettings(TDXStream& stream) override;
  // The options dialog; the settings change only when it closes with OK.
  bool EditSettings() override;

  static void GetTransitionInfo(TDXTransitionInfo& info);
  static std::vector<TDXFieldInfo> Fields();

 protected:
  std::span<const TFieldBinding> FieldBindings() const override;
};

// The captions of the kinds and directions, by index, as the dialog shows them.
extern const char* const kFireKindCaptions[7];
extern const char* const kFireDirectionCaptions[4];
