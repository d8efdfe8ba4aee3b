// TMervoEarth: the settings of one Earth transition in a movie, their stream, their dialog, and
// what the host learns about the transition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/asset.h"

class TMervoEarth : public TMervoCustom {
 public:
  int32_t Mode = 0;            // the kind, 0 .. 5, as kEarthKindCaptions
  std::string CastMemberName;  // the bitmap laid over "Break"
  std::string CastLibName;     // stored and edited; the renderer always uses the first cast library
  int32_t Direction = 0;       // course of the crack in "Step", 0 .. 3, as kEarthDirectionCaptions
  int32_t Deformation = 0;     // jitter of the piece corners, 0 .. 100
  int32_t SizeX = 0;           // pieces across, 2 .. 50 from the dialog
  int32_t SizeY = 0;           // pieces down, 2 .. 50 from the dialog
  bool DrawBorder = false;     // outline every piece in black

  // The settings stream format; the first item of every stream.
  static constexpr int32_t kStreamVersion = 1;

  bool InitAsset() override;
  // Presets the grid (deformation 50, 10 x 10 pieces, outlines on) for a stream that stops
  // early, then reads the version (any value is accepted) and the eight settings, unchecked. A
  // short stream raises EDXStreamError, keeping what was read before.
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
extern const char* const kEarthKindCaptions[6];
extern const char* const kEarthDirectionCaptions[4];
