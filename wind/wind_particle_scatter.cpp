#include "wind/wind_particle_scatter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/parallel.h"
#include "wind/wind_particle_table.h"

namespace {

// A block of particle rows holds about this many particles: its landing places (4 bytes each)
// stay in the cache of the core that files it.
constexpr int64_t kBlockPixels = 32768;

// How many pieces of a filing or a laying each thread takes on average.
constexpr int32_t kJobsPerThread = 8;

// How many particles ahead of its store a landing pixel is fetched into the cache.
constexpr int32_t kStoresAhead = 16;

// The group a landing place is filed under: band + 1, or 0 off the stage (-1 shifts to -1).
inline int32_t GroupOf(int32_t lands_at) {
  return (lands_at >> TWindParticleScatter::kBandShift) + 1;
}

}  // namespace

void TWindParticleScatter::Prepare(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  const int64_t pixels = int64_t(width_) * height_;
  block_rows_ =
      int32_t(std::clamp<int64_t>(kBlockPixels / std::max(width_, 1), 1, std::max(height_, 1)));
  blocks_ = (height_ + block_rows_ - 1) / block_rows_;
  bands_ = int32_t((pixels + kBandPixels - 1) / kBandPixels);
  const size_t block_slots = size_t(block_rows_) * size_t(width_) + 1;
  // The blocks are filed and laid a round at a time, so that the filed particles take at most
  // about kRoundPixels slots whatever the stage.
  blocks_per_round_ =
      int32_t(std::clamp<int64_t>(kRoundPixels / int64_t(block_slots), 1, std::max(blocks_, 1)));
  colors_.resize(size_t(blocks_per_round_) * block_slots);
  places_.resize(size_t(blocks_per_round_) * block_slots);
  first_.resize(size_t(blocks_) * size_t(bands_ + 1));
  scratch_.clear();
  GrowScratch(size_t(std::max(rtl::ThreadCount(), 1)));
}

void TWindParticleScatter::GrowScratch(size_t threads) {
  const size_t had = scratch_.size();
  if (had >= threads) return;
  scratch_.resize(threads);
  for (size_t i = had; i < threads; ++i) {
    scratch_[i].lands_at.resize(size_t(block_rows_) * size_t(width_));
    scratch_[i].counts.resize(size_t(kQuarters) * size_t(bands_ + 1));
  }
}

bool TWindParticleScatter::PreparedFor(int32_t width, int32_t height) const {
  return width == width_ && height == height_ && width_ > 0 && height_ > 0;
}

void TWindParticleScatter::Render(const TWindParticleTable& particles, const TBitmap& old_image,
                                  const TBitmap& new_image, TBitmap& result, int32_t progress) {
  // The pool may have grown since the run began: one scratch per thread that may file.
  const size_t threads = size_t(std::max(rtl::ThreadCount(), 1));
  GrowScratch(threads);
  // The rows of a bitmap follow each other: a picture is one run of width x height pixels.
  const uint32_t* const old_pixels = old_image.Row32(0);
  if (particles.KeepsRows()) {
    LayRows(particles, old_pixels, new_image.Row32(0), result.Row32(0), progress);
    return;
  }
  if (threads == 1 || bands_ == 1) {
    StoreOneByOne(particles, old_pixels, new_image.Row32(0), result.Row32(0), progress);
    return;
  }
  const uint32_t* const new_pixels = new_image.Row32(0);
  uint32_t* const pixels = result.Row32(0);
  for (int32_t round = 0; round * blocks_per_round_ < blocks_; ++round) {
    const int32_t first = round * blocks_per_round_;
    const int32_t end = std::min(blocks_, first + blocks_per_round_);
    // Blocks and bands are taken one at a time by whichever thread is free: particles crowd
    // into some bands, and on a busy machine some threads run late.
    rtl::ParallelForShared(end - first, 1, kJobsPerThread, [&](int32_t begin, int32_t stop) {
      Scratch& scratch = scratch_.at(size_t(rtl::ThisThreadIndex()));
      for (int32_t block = first + begin; block < first + stop; ++block) {
        FileBlock(particles, old_pixels, block, block - first, progress, scratch);
      }
    });
    // The first round lays the particles over the new picture, the later ones over the
    // particles of the rounds before.
    rtl::ParallelForShared(bands_, 1, kJobsPerThread, [&](int32_t begin, int32_t stop) {
      for (int32_t band = begin; band < stop; ++band) {
        LayBand(round == 0 ? new_pixels : nullptr, pixels, band, first, end);
      }
    });
  }
}

void TWindParticleScatter::LayRows(const TWindParticleTable& particles, const uint32_t* old_pixels,
                                   const uint32_t* new_pixels, uint32_t* pixels, int32_t progress) {
  const int32_t w = width_;
  const size_t row_bytes = size_t(w) * 4;
  rtl::ParallelForShared(height_, 1, kJobsPerThread, [&](int32_t begin, int32_t end) {
    int32_t* const lands_at = scratch_.at(size_t(rtl::ThisThreadIndex())).lands_at.data();
    for (int32_t r = begin; r < end; ++r) {
      const int32_t row = r * w;
      uint32_t* const row_pixels = pixels + row;
      std::memcpy(row_pixels, new_pixels + row, row_bytes);
      particles.LandingRow(r, progress, lands_at);
      // As in StoreOneByOne, a particle off the stage is stored to the row's first pixel,
      // which gets its rightful value back at the end: no branch to guess.
      const uint32_t* const colors = old_pixels + row;
      int32_t last_at_0 = -1;
      for (int32_t c = 0; c < w; ++c) {
        const int32_t at = lands_at[c];
        row_pixels[(at - row) & ~(at >> 31)] = colors[c];
        last_at_0 = at == row ? c : last_at_0;
      }
      row_pixels[0] = last_at_0 >= 0 ? colors[last_at_0] : new_pixels[row];
    }
  });
}

void TWindParticleScatter::StoreOneByOne(const TWindParticleTable& particles,
                                         const uint32_t* old_pixels, const uint32_t* new_pixels,
                                         uint32_t* pixels, int32_t progress) {
  const int32_t w = width_, h = height_;
  std::memcpy(pixels, new_pixels, size_t(w) * size_t(h) * 4);
  // A row at a time: first where every particle of the row lands (vector code), then the
  // stores, in particle order. Whether a particle lands is close to random, and a mispredicted
  // branch costs more than a store, so every particle is stored: one off the stage goes to
  // pixel 0, whose rightful value (the new picture's, or the last particle that really landed
  // there) is kept aside and put back at the end. The pixel a few particles ahead is fetched
  // early, so that the stores do not wait for memory one after the other.
  uint32_t pixel0 = pixels[0];
  int32_t* const lands_at = scratch_[0].lands_at.data();
  auto fetch = [pixels](int32_t at) { __builtin_prefetch(pixels + (at & ~(at >> 31)), 1); };
  for (int32_t r = 0; r < h; ++r) {
    particles.LandingRow(r, progress, lands_at);
    const uint32_t* colors = old_pixels + size_t(r) * size_t(w);
    const int32_t ahead = std::min(w, kStoresAhead);
    for (int32_t c = 0; c < ahead; ++c) fetch(lands_at[c]);
    int32_t last_at_0 = -1;
    for (int32_t c = 0; c < w; ++c) {
      if (c + kStoresAhead < w) fetch(lands_at[c + kStoresAhead]);
      const int32_t at = lands_at[c];
      pixels[at & ~(at >> 31)] = colors[c];
      last_at_0 = at == 0 ? c : last_at_0;
    }
    if (last_at_0 >= 0) pixel0 = colors[last_at_0];
  }
  pixels[0] = pixel0;
}

void TWindParticleScatter::FileBlock(const TWindParticleTable& particles,
                                     const uint32_t* old_pixels, int32_t block, int32_t place,
                                     int32_t progress, Scratch& scratch) {
  const int32_t w = width_;
  const int32_t r0 = block * block_rows_, r1 = std::min(height_, r0 + block_rows_);
  const size_t start = size_t(r0) * size_t(w);
  const int64_t n = int64_t(r1 - r0) * w;
  int32_t* const lands_at = scratch.lands_at.data();
  for (int32_t r = r0; r < r1; ++r) {
    particles.LandingRow(r, progress, lands_at + size_t(r - r0) * size_t(w));
  }

  // How many particles of each quarter land in each band.
  const int32_t groups = bands_ + 1;
  uint32_t* const counts = scratch.counts.data();
  std::fill(scratch.counts.begin(), scratch.counts.end(), 0u);
  int64_t quarter[kQuarters + 1];
  for (int32_t q = 0; q <= kQuarters; ++q) quarter[q] = n * q / kQuarters;
  const int64_t together = n / kQuarters;  // every quarter is at least this long
  for (int64_t i = 0; i < together; ++i) {
    for (int32_t q = 0; q < kQuarters; ++q) {
      ++counts[q * groups + GroupOf(lands_at[quarter[q] + i])];
    }
  }
  for (int32_t q = 0; q < kQuarters; ++q) {
    for (int64_t i = quarter[q] + together; i < quarter[q + 1]; ++i) {
      ++counts[q * groups + GroupOf(lands_at[i])];
    }
  }

  // Each band's slots, quarter after quarter; the counters become the next free slots. The
  // particles off the stage all go to the block's last slot.
  const size_t base = size_t(place) * (size_t(block_rows_) * size_t(w) + 1);
  uint32_t* const first = &first_[size_t(block) * size_t(groups)];
  uint32_t next = 0;
  for (int32_t band = 0; band < bands_; ++band) {
    first[band] = next;
    for (int32_t q = 0; q < kQuarters; ++q) {
      uint32_t& slot = counts[q * groups + band + 1];
      const uint32_t count = slot;
      slot = uint32_t(base) + next;
      next += count;
    }
  }
  first[bands_] = next;
  const uint32_t dropped = uint32_t(base) + uint32_t(n);
  for (int32_t q = 0; q < kQuarters; ++q) counts[q * groups] = dropped;

  // Filing, the four quarters interleaved; within a quarter in particle order.
  uint32_t* const colors = colors_.data();
  uint16_t* const places = places_.data();
  const uint32_t* const old_block = old_pixels + start;
  auto file = [&](int32_t q, int64_t i) {
    const int32_t at = lands_at[i];
    const int32_t group = GroupOf(at);
    uint32_t& slot = counts[q * groups + group];
    const uint32_t s = slot;
    colors[s] = old_block[i];
    places[s] = uint16_t(at);
    slot = s + uint32_t(group != 0);
  };
  for (int64_t i = 0; i < together; ++i) {
    for (int32_t q = 0; q < kQuarters; ++q) file(q, quarter[q] + i);
  }
  for (int32_t q = 0; q < kQuarters; ++q) {
    for (int64_t i = quarter[q] + together; i < quarter[q + 1]; ++i) file(q, i);
  }
}

void TWindParticleScatter::LayBand(const uint32_t* new_pixels, uint32_t* pixels, int32_t band,
                                   int32_t first_block, int32_t end_block) const {
  const int64_t begin = int64_t(band) << kBandShift;
  const int64_t end = std::min<int64_t>(begin + kBandPixels, int64_t(width_) * height_);
  if (new_pixels) std::memcpy(pixels + begin, new_pixels + begin, size_t(end - begin) * 4);
  uint32_t* const at = pixels + begin;
  const size_t block_slots = size_t(block_rows_) * size_t(width_) + 1;
  const int32_t groups = bands_ + 1;
  for (int32_t block = first_block; block < end_block; ++block) {
    const uint32_t* first = &first_[size_t(block) * size_t(groups) + size_t(band)];
    const size_t base = size_t(block - first_block) * block_slots;
    const uint32_t* colors = colors_.data() + base;
    const uint16_t* places = places_.data() + base;
    for (uint32_t s = first[0]; s < first[1]; ++s) at[places[s]] = colors[s];
  }
}
