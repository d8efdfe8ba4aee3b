#include "earth/earth_bands.h"

#include <algorithm>

void TEarthBands::Prepare(int32_t width, int32_t height, size_t points) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_ && points <= points_) return;
  width_ = width;
  height_ = height;
  points_ = std::max(points, points_);
  clips_.resize(size_t((height + kRows - 1) / kRows));
  for (TRegion& clip : clips_) clip.Reserve(size_t(kRows), points_);
}

TRect TEarthBands::RowsOf(int32_t band) const {
  const int32_t top = band * kRows;
  return {0, top, width_, std::min(top + kRows, height_)};
}
