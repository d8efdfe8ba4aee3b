/*
 * Cuts the frame into bands and sizes their scratch, keeping it while the frame size stays and the
 * points fit.
 */
#include "earth/earth_bands.h"

#include <algorithm>

void TEarthBands::Prepare(int32_t width, int32_t height, size_t points) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_ && points <= points_) return;
  width_ = width;
  height_ = height;
  points_ = std::max(points, points_);
  // Rounds up: 1080 rows make 34 bands, the last with 24 rows.
  bands_.resize(size_t((height + kRows - 1) / kRows));
  for (size_t b = 0; b < bands_.size(); ++b) {
    Band& band = bands_[b];
    const int32_t top = int32_t(b) * kRows;
    band.rows = {0, top, width, std::min(top + kRows, height)};
    band.clip.Reserve(size_t(kRows), points_);
    band.columns.assign(size_t(width), 0);
  }
}
