// The frame cut into bands of rows for the engine's threads, each band with scratch of its own. A
// band draws everything a frame draws, in the frame's order, but only into its own rows: bands
// write disjoint bytes and every row comes out the same however many threads share them.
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

  struct Band {
    TRect rows;                    // the frame's width, the band's rows; right and bottom exclusive
    TRegion clip;                  // room for a polygon of the points prepared, over the rows
    std::vector<int32_t> columns;  // one entry per column of the frame
  };

  // Cuts a width x height frame into bands whose clips hold polygons of up to `points` points.
  // Allocates only when the size or the points grow.
  void Prepare(int32_t width, int32_t height, size_t points);

  // Runs body(band) once for every band, on the pool.
  template <class Body>
  void Run(Body&& body) {
    rtl::ParallelFor(int32_t(bands_.size()), 1, [&](int32_t begin, int32_t end) {
      for (int32_t b = begin; b < end; ++b) body(bands_[size_t(b)]);
    });
  }

 private:
  int32_t width_ = 0, height_ = 0;
  size_t points_ = 0;
  std::vector<Band> bands_;
};
