/*
 * Resamples a picture to the largest size with its own proportions that the target can hold, and
 * centres it there. FitToStage allocates the target and hands over to FitToStageInto, which copies
 * when the sizes agree and otherwise works out the inner rectangle, clears the target and calls
 * Scale. Scale works out the sampling positions once for the columns and once for the rows, then
 * blends four source pixels into each target pixel with integer arithmetic.
 */
#include "host/lib/fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/lib/host_error.h"

namespace host {
namespace {

// Where each target column or row samples its source: two neighbours and the weight of the
// second, in 1/256, with pixel centres mapped onto pixel centres.
struct Tap {
  int32_t first;
  int32_t second;
  uint32_t weight;
};

// Going from 4 pixels to 2 the scale is 2, so target 0 samples at 0.5 * 2 - 0.5 = 0.5: pixels 0
// and 1 with weight 128.
std::vector<Tap> Taps(int32_t source_size, int32_t target_size) {
  std::vector<Tap> taps(static_cast<size_t>(target_size));
  const double scale = double(source_size) / double(target_size);
  for (int32_t i = 0; i < target_size; ++i) {
    // When enlarging, the outer positions fall outside the source (2 to 4 pixels starts at -0.25
    // and ends at 1.25); clamping repeats the edge pixel there.
    const double at = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(source_size - 1));
    const int32_t first = int32_t(at);
    taps[size_t(i)] = {first, std::min(first + 1, source_size - 1),
                       uint32_t(std::lround((at - first) * 256.0))};
  }
  return taps;
}

// w runs from 0 (all a) to 256 (all b), both included, since Taps may round up to 256. The fourth
// byte is masked away, so the result's is 0.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  // Red and blue in one step, green in another, rounded; no channel's sum reaches the next.
  const uint32_t rb =
      (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t g =
      (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w + 0x8000u) >> 8) & 0x00FF00u;
  return rb | g;
}

// The rectangle must lie inside the target: nothing here checks bounds.
void Scale(const Picture& source, Picture& target, int32_t left, int32_t top, int32_t width,
           int32_t height) {
  const std::vector<Tap> columns = Taps(source.width, width);
  const std::vector<Tap> rows = Taps(source.height, height);
  for (int32_t y = 0; y < height; ++y) {
    const Tap& r = rows[size_t(y)];
    const uint32_t* upper = source.Row(r.first);
    const uint32_t* lower = source.Row(r.second);
    uint32_t* out = target.Row(top + y) + left;
    for (int32_t x = 0; x < width; ++x) {
      const Tap& c = columns[size_t(x)];
      const uint32_t above = Mix(upper[c.first], upper[c.second], c.weight);
      const uint32_t below = Mix(lower[c.first], lower[c.second], c.weight);
      out[x] = Mix(above, below, r.weight);
    }
  }
}

}  // namespace

Picture FitToStage(const Picture& picture, int32_t stage_width, int32_t stage_height,
                   const std::string& name) {
  Picture fitted(stage_width, stage_height);
  FitToStageInto(picture, fitted, name);
  return fitted;
}

void FitToStageInto(const Picture& picture, Picture& fitted, const std::string& name) {
  const int32_t stage_width = fitted.width;
  const int32_t stage_height = fitted.height;
  if (picture.width == stage_width && picture.height == stage_height) {
    // Scaling loses the fourth bytes in Mix, so a plain copy needs them dropped to give the same
    // kind of result.
    fitted.pixels = picture.pixels;
    DropAlpha(fitted);
    return;
  }
  // The smaller ratio decides: 1920 x 1080 into 640 x 480 takes 0.333 rather than 0.444, giving
  // 640 x 360 with 60 rows free above and below.
  const double scale =
      std::min(double(stage_width) / picture.width, double(stage_height) / picture.height);
  const int32_t width = std::min(stage_width, int32_t(std::lround(picture.width * scale)));
  const int32_t height = std::min(stage_height, int32_t(std::lround(picture.height * scale)));
  if (width < 1 || height < 1) {
    throw HostError(name + " (" + std::to_string(picture.width) + " x " +
                    std::to_string(picture.height) + ") cannot be fitted to the stage of " +
                    std::to_string(stage_width) + " x " + std::to_string(stage_height) +
                    ": it would be less than one pixel " + (width < 1 ? "wide" : "high"));
  }
  // Scale writes the inner rectangle alone, so a reused target would show the previous frame in
  // its bars without this.
  std::fill(fitted.pixels.begin(), fitted.pixels.end(), 0u);
  Scale(picture, fitted, (stage_width - width) / 2, (stage_height - height) / 2, width, height);
}

}  // namespace host
