// A frame of the Wind particle kinds: every pixel of the old picture stored where its particle
// lands at this progress, in particle order over the new picture, on the engine's threads.
//
// One particle at a time, a later particle covers an earlier one on the same pixel, and the
// landing places of a frame are spread all over the picture. The work is cut in two passes so
// that threads never share a pixel and every pixel still ends with the same particle:
//   1. Filing: blocks of particle rows (any thread, any order) work out where their particles
//      land and file each one, with its colour, under the band of the result it lands in. A
//      band is kBandPixels consecutive pixels of the result, small enough for a core's cache.
//      Within a block the particles of one band keep their order.
//   2. Laying: each band (any thread) takes the new picture's pixels, then the particles filed
//      for it block after block, so in particle order, as one thread would have stored them.
// A large stage is filed and laid in rounds of blocks, top to bottom, so that the filed
// particles stay a few megabytes whatever the stage; a later round lays over the earlier ones.
// On one thread (or a stage of one band) the particles are stored straight away, one after the
// other: the same bytes, without the filing.
// Particles that all keep their row need no filing: each row is laid on its own, over its row of
// the new picture, in particle order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/zeroed_allocator.h"

class TBitmap;
class TWindParticleTable;

class TWindParticleScatter {
 public:
  // A band holds this many pixels, so that a pixel's place in its band fits 16 bits.
  static constexpr int32_t kBandShift = 16;
  static constexpr int64_t kBandPixels = int64_t(1) << kBandShift;
  // A round files about this many particles, 6 bytes each (28 MB): a stage up to 2560 x 1440
  // is filed in one round, a 4096 x 2160 one in two. Every round after the first lays its band
  // over the result once more, so fewer rounds are faster on many threads; the bound keeps a
  // 4K render under 300 MB.
  static constexpr int64_t kRoundPixels = int64_t(9) << 19;

  // Sizes every buffer for a width x height stage, so that frames of that size allocate
  // nothing (the threads' scratch grows only if the pool grows during a run).
  void Prepare(int32_t width, int32_t height);
  // True when Prepare was called for this stage.
  bool PreparedFor(int32_t width, int32_t height) const;

  // The frame at `progress` (2 .. 255): the new picture with every particle stored at its
  // landing pixel. The three pictures and the particle table have the prepared stage's size.
  void Render(const TWindParticleTable& particles, const TBitmap& old_image,
              const TBitmap& new_image, TBitmap& result, int32_t progress);

 private:
  // The particles of a block are filed four quarters at a time, each quarter with its own
  // counters, so that the next slot of a band does not wait for the store of the one before.
  static constexpr int32_t kQuarters = 4;

  // A thread's scratch while it files blocks.
  struct Scratch {
    std::vector<int32_t> lands_at;  // each particle's pixel in the result, or -1 off the stage
    std::vector<uint32_t> counts;   // kQuarters x groups
  };

  void GrowScratch(size_t threads);
  // Every particle stays in its row: rows are laid apart, each over its row of the new picture.
  void LayRows(const TWindParticleTable& particles, const uint32_t* old_pixels,
               const uint32_t* new_pixels, uint32_t* pixels, int32_t progress);
  // One thread: the particles stored straight into the result, one after the other.
  void StoreOneByOne(const TWindParticleTable& particles, const uint32_t* old_pixels,
                     const uint32_t* new_pixels, uint32_t* pixels, int32_t progress);
  // Files block `block` into the slots of the round's block number `place`.
  void FileBlock(const TWindParticleTable& particles, const uint32_t* old_pixels, int32_t block,
                 int32_t place, int32_t progress, Scratch& scratch);
  // Lays what the blocks first .. end - 1 filed for `band`, over the new picture when given.
  void LayBand(const uint32_t* new_pixels, uint32_t* pixels, int32_t band, int32_t first_block,
               int32_t end_block) const;

  int32_t width_ = 0, height_ = 0;
  int32_t block_rows_ = 1, blocks_ = 0, blocks_per_round_ = 1;
  int32_t bands_ = 0;  // group g of a block is band g - 1; group 0 the particles off the stage
  // The filed particles of a round: its i-th block owns the slots from
  // i * (block_rows_ * width_ + 1), one per particle and a last one where those off the stage
  // are dropped.
  // The filed particles are written before they are read: their memory is not cleared first.
  std::vector<uint32_t, rtl::ZeroedAllocator<uint32_t>> colors_;
  std::vector<uint16_t, rtl::ZeroedAllocator<uint16_t>> places_;  // a particle's pixel in its band
  // first_[b * (bands_ + 1) + d]: block b's first slot (from its own start) for band d;
  // first_[b * (bands_ + 1) + bands_] is the end of its filed particles.
  std::vector<uint32_t, rtl::ZeroedAllocator<uint32_t>> first_;
  std::vector<Scratch> scratch_;
};
