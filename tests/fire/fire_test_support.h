// Shared helpers of the Fire tests: the library's resources, small noise textures, a stage that
// drives a transition step by step, and readable picture comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fire/fire_asset.h"
#include "fire/fire_transition.h"
#include "fire/flame.h"
#include "platform/kit/resources.h"
#include "resources/resource_table.h"
#include "tests/support/test_host.h"

namespace firetest {

// The flame loads its noise texture, the dialog its definition, from the library's resources.
inline void InstallResources() {
  size_t count = 0;
  const TResourceEntry* entries = MervoResourceTable(&count);
  SetResourceTable(entries, count);
}

// Installed before any test runs.
inline const bool kResourcesInstalled = (InstallResources(), true);

// An 8-bit noise texture with the given rows of grey levels.
inline std::unique_ptr<TBitmap> Noise(const std::vector<std::vector<uint8_t>>& rows) {
  auto noise = std::make_unique<TBitmap>();
  noise->SetPixelFormat(TPixelFormat::pf8bit);
  noise->SetSize(int32_t(rows[0].size()), int32_t(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) noise->ScanLine(int32_t(y))[x] = rows[y][x];
  }
  return noise;
}

// A flame of w x h cells on a texture that never cools (every grey level 0).
inline std::unique_ptr<TFlame> ColdNoiseFlame(int32_t w, int32_t h) {
  auto flame = std::make_unique<TFlame>(Noise({{0}}));
  flame->SetWidth(w);
  flame->SetHeight(h);
  return flame;
}

// The grid's cells, row by row.
inline std::vector<std::vector<int>> Cells(TFlame& flame) {
  std::vector<std::vector<int>> cells(size_t(flame.Height()),
                                      std::vector<int>(size_t(flame.Width())));
  for (int32_t y = 0; y < flame.Height(); ++y) {
    for (int32_t x = 0; x < flame.Width(); ++x) cells[size_t(y)][size_t(x)] = flame.Cell(x, y);
  }
  return cells;
}

inline void SetCell(TFlame& flame, int32_t x, int32_t y, uint8_t v) {
  flame.Buffer()->ScanLine(y)[x] = v;
}

// With a duration of 255 the progress of a step is its elapsed time.
constexpr int32_t kDuration = 255;

// An asset and its transition on a stage of the old picture, driven one call at a time so that
// tests can look at the transition between frames.
struct Stage {
  Stage(const testhost::Picture& from, const testhost::Picture& to)
      : stage(from), source(to), rect{0, 0, from.width, from.height} {
    transition.SetMovie(&movie);
  }
  void Begin() {
    testhost::Picture snapshot = stage;
    transition.BeginTransition(snapshot.Surface(), stage.width, stage.height, rect);
    transition.StepTransition(source.Surface(), stage.Surface(), rect, 0, kDuration);
  }
  // One rendered frame at the given progress; the stage after it.
  const testhost::Picture& Frame(int32_t progress) {
    transition.StepTransition(source.Surface(), stage.Surface(), rect, progress, kDuration);
    return stage;
  }
  void End() { transition.EndTransition(); }

  testhost::FakeMovie movie;
  TMervoFire asset;
  TMervoFireTransition transition{&asset};
  testhost::Picture stage;
  testhost::Picture source;
  TRect rect;
};

// Empty when equal, else the first differing pixel.
inline std::string Difference(const testhost::Picture& got, const testhost::Picture& want) {
  if (got.width != want.width || got.height != want.height) return "sizes differ";
  for (int32_t y = 0; y < got.height; ++y) {
    for (int32_t x = 0; x < got.width; ++x) {
      if (got.At(x, y) != want.At(x, y)) {
        std::ostringstream out;
        out << "pixel (" << x << ", " << y << ") is " << std::hex << got.At(x, y) << ", expected "
            << want.At(x, y);
        return out.str();
      }
    }
  }
  return {};
}

#define EXPECT_SAME_PICTURE(got, want) EXPECT_EQ(firetest::Difference(got, want), "")

}  // namespace firetest
