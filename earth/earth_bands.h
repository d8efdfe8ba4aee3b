// The frame cut into bands of rows for the engine's threads, each band with a clip region of its
// own. A band draws everything a frame draws, in the frame's order, but only into its own rows:
// bands write disjoint bytes and every row comes out the same however many threads share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/region.h"
#include "platform/graphics/types.h"
#include "platform/rtl/parallel.h"

class TEarthBands {
 public:
  // Rows per band: few enough that a band's rows of three frames stay in the cache, enough that
  // walking the pieces once per band costs little.
  static constexpr int32_t kRows = 32;

  // Cuts a width x height frame into bands whose clips hold polygons of up to `points` points.
  // Allocates only when the size or the points grow.
  void Prepare(int32_t width, int32_t height, size_t points);

  // Runs body(clip, rows) once for every band on the pool, where rows spans the frame's width and
  // the band's rows (right and bottom exclusive) and clip is the band's own region.
  template <class Body>
  void Run(Body&& body) {
    rtl::ParallelFor(int32_t(clips_.size()), 1, [&](int32_t begin, int32_t end) {
      for (int32_t b = begin; b < end; ++b) body(clips_[size_t(b)], RowsOf(b));
    });
  }

 private:
  TRect RowsOf(int32_t band) const;

  int32_t width_ = 0, height_ = 0;
  size_t points_ = 0;
  std::vector<TRegion> clips_;
};
