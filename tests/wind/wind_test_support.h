// Shared helpers of the Wind tests: running the transition at chosen progress values and
// comparing pictures with a readable message.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_host.h"
#include "wind/wind_asset.h"
#include "wind/wind_transition.h"

namespace windtest {

// With a duration of 255 the progress of a step is its elapsed time.
constexpr int32_t kDuration = 255;

struct Settings {
  int32_t mode = 0;
  int32_t direction = 0;
  int32_t size = 100;
};

// An asset with the given settings and a transition of it.
struct Wind {
  explicit Wind(Settings s) {
    asset.Mode = s.mode;
    asset.Direction = s.direction;
    asset.Size = s.size;
  }
  TMervoWind asset;
  TMervoWindTransition transition{&asset};

  // The first step captures the new picture; then one frame per progress value. frames[0] is
  // the stage after the capturing step, frames[i] the frame of progress[i - 1].
  testhost::RunResult Run(const testhost::Picture& from, const testhost::Picture& to,
                          const std::vector<int32_t>& progress) {
    std::vector<int32_t> elapsed = {0};
    elapsed.insert(elapsed.end(), progress.begin(), progress.end());
    return testhost::RunTransition(transition, from, to, elapsed, kDuration);
  }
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

#define EXPECT_SAME_PICTURE(got, want) EXPECT_EQ(windtest::Difference(got, want), "")

}  // namespace windtest
