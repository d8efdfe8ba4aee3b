// TPixelChains: the frame of a kind that burns on into its previous frame, kept without its
// pixels, so that the frame can be composed from any pair of pictures.
//
// Such a kind covers parts of its frame with the new picture and lays blends over what is there
// (stamps, a charred band, the flame). Every pixel of its frame is therefore a picture's pixel,
// old or new, with the blends laid over it since it was last covered, in order. The chains keep
// exactly that per pixel: which picture, and the list of blends. Composing replays each list on
// the pixel of the moment's picture with the kind's own integer arithmetic in the same order, so
// the bytes are those of a run that drew onto its frames between those two pictures.
//
// Every blend works on each byte of a pixel on its own, as x -> (x * w + c) >> 8 with w <= 256:
// a larger byte never comes out smaller than a smaller one. A list therefore maps each byte
// monotonically, and once it takes 0 and 255 to the same value it takes every value there to it:
// its result no longer depends on the picture. The chains follow what a pixel's list makes of 0
// and of 255 (its dark and bright ends) as blends are laid; when the two meet the pixel becomes
// that colour, and later blends are applied to the colour at once. Strong blends (the flame's
// core, a stamp's opaque middle, the band's black edge) so keep the lists short.
//
// A list holds kInPlace blends in the pixel's own places; a longer one (many faint blends on a
// pixel nothing covers) moves to chunks of a pool that grows as it must and is reused.
//
// `Op` is what one blend is stored as; the `blend` arguments apply one to a pixel in the row
// layout, uint32_t blend(uint32_t pixel, Op op), and may fold a blend into the last one of a
// list (a run of the same blend, say), bool blend.Merge(Op& last, Op op).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/bitmap.h"

template <class Op>
class TPixelChains {
 public:
  // Blends kept in the pixel's own places: eight of a byte, four of a larger kind.
  static constexpr uint32_t kInPlace = sizeof(Op) == 1 ? 8 : 4;

  // A frame of `width` x `height` pixels of the old picture with nothing laid over them.
  void Start(int32_t width, int32_t height) {
    FWidth = width;
    FHeight = height;
    const size_t n = size_t(width) * size_t(height);
    // Only the states need values now: a pixel's other planes are written before they are read.
    FState.assign(n, kOld);
    FDark.reset(new uint32_t[n]);
    FBright.reset(new uint32_t[n]);
    FPlaces.reset(new Op[n * kInPlace]);
    FChunks.clear();
    FChunks.reserve(n / 16 + 16);  // address space only, until used
    FFreeChunk = kNoChunk;
    FRowSpills.assign(size_t(height), 0);
  }
  // No frame: the planes and the pool are given back.
  void Stop() {
    FWidth = FHeight = 0;
    std::vector<uint8_t>().swap(FState);
    FDark.reset();
    FBright.reset();
    FPlaces.reset();
    std::vector<Chunk>().swap(FChunks);
    FFreeChunk = kNoChunk;
    std::vector<uint32_t>().swap(FRowSpills);
  }
  bool Started() const { return FWidth > 0; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }

  // Pixels x0 .. x1 - 1 of row y take the new picture, with nothing over it; clipped to the frame.
  void Cover(int32_t y, int32_t x0, int32_t x1) {
    if (y < 0 || y >= FHeight) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, FWidth);
    if (x0 >= x1) return;
    const size_t row = Index(0, y);
    if (FRowSpills[size_t(y)] != 0) {
      for (size_t i = row + size_t(x0); i < row + size_t(x1); ++i) {
        if (FState[i] & kSpilled) Unspill(i, y);
      }
    }
    std::memset(&FState[row + size_t(x0)], kNew, size_t(x1 - x0));
  }

  // True when pixel (x, y) is its picture's pixel with nothing laid over it.
  bool Bare(int32_t x, int32_t y) const {
    const uint8_t state = FState[Index(x, y)];
    return state == kOld || state == kNew;
  }

  // Lays a blend over pixel (x, y), which must lie in the frame.
  template <class Blend>
  void Lay(int32_t x, int32_t y, Op op, const Blend& blend) {
    const size_t i = Index(x, y);
    const uint8_t state = FState[i];
    if (state == kColour) {
      FDark[i] = blend(FDark[i], op);
      return;
    }
    const uint32_t count = state >> kCountShift;
    const uint32_t dark = blend(count == 0 && !(state & kSpilled) ? 0u : FDark[i], op);
    const uint32_t bright = blend(count == 0 && !(state & kSpilled) ? ~0u : FBright[i], op);
    if (dark == bright) {  // the pixel no longer depends on its picture
      if (state & kSpilled) Unspill(i, y);
      FState[i] = kColour;
      FDark[i] = dark;
      return;
    }
    FDark[i] = dark;
    FBright[i] = bright;
    if (Op* last = LastOp(i); last && blend.Merge(*last, op)) return;
    if (state & kSpilled) {
      Append(i, op);
    } else if (count < kInPlace) {
      FPlaces[i * kInPlace + count] = op;
      FState[i] = uint8_t(state + (1u << kCountShift));
    } else {
      Spill(i, y, op);
    }
  }

  // Rows first .. first + rows - 1 of the frame, from the two pictures.
  template <class Blend>
  void Compose(const TBitmap& old_image, const TBitmap& new_image, TBitmap& result, int32_t first,
               int32_t rows, const Blend& blend) const {
    const int32_t last = std::min(FHeight, first + rows);
    for (int32_t y = std::max(first, 0); y < last; ++y) {
      ComposeRow(old_image.Row32(y), new_image.Row32(y), result.Row32(y), y, blend);
    }
  }

  // For tests and measurements: the longest list, and how many chunks the pool holds.
  size_t LongestList() const {
    size_t longest = 0;
    for (size_t i = 0; i < FState.size(); ++i) longest = std::max(longest, Length(i));
    return longest;
  }
  size_t PoolChunks() const { return FChunks.size(); }
  size_t PoolCapacity() const { return FChunks.capacity(); }

 private:
  // A state is the pixel's source in the low two bits, its count of blends in place above them,
  // and whether its list has moved to the pool in the top bit.
  enum : uint8_t { kOld = 0, kNew = 1, kColour = 2, kSourceBits = 3, kCountShift = 2 };
  static constexpr uint8_t kSpilled = 0x80;
  static_assert(kInPlace < 32, "the count must fit below the top bit");
  static constexpr uint32_t kNoChunk = 0xFFFFFFFFu;
  static constexpr uint32_t kChunkOps = 30;

  struct Chunk {
    Op ops[kChunkOps];
    uint32_t count;
    uint32_t next;
  };
  // Where a spilled pixel's list is: its first and last chunk, kept in its places.
  struct Spilled {
    uint32_t head, tail;
  };
  static_assert(sizeof(Op) * kInPlace >= sizeof(Spilled), "a pixel's places hold its chunks");

  size_t Index(int32_t x, int32_t y) const { return size_t(y) * size_t(FWidth) + size_t(x); }
  Spilled SpilledAt(size_t i) const {
    Spilled at;
    std::memcpy(&at, &FPlaces[i * kInPlace], sizeof at);
    return at;
  }
  void SetSpilledAt(size_t i, const Spilled& at) {
    std::memcpy(&FPlaces[i * kInPlace], &at, sizeof at);
  }

  // The last blend of the pixel's list, or nullptr for an empty one.
  Op* LastOp(size_t i) {
    const uint8_t state = FState[i];
    if (state & kSpilled) {
      Chunk& tail = FChunks[SpilledAt(i).tail];
      return &tail.ops[tail.count - 1];
    }
    const uint32_t count = state >> kCountShift;
    return count == 0 ? nullptr : &FPlaces[i * kInPlace + count - 1];
  }

  uint32_t NewChunk() {
    uint32_t c = FFreeChunk;
    if (c != kNoChunk) {
      FFreeChunk = FChunks[c].next;
    } else {
      c = uint32_t(FChunks.size());
      FChunks.emplace_back();
    }
    FChunks[c].count = 0;
    FChunks[c].next = kNoChunk;
    return c;
  }

  // The list in place, and the blend after it, move to the pool.
  void Spill(size_t i, int32_t y, Op op) {
    const uint32_t c = NewChunk();
    Chunk& chunk = FChunks[c];
    std::copy(&FPlaces[i * kInPlace], &FPlaces[i * kInPlace] + kInPlace, chunk.ops);
    chunk.ops[kInPlace] = op;
    chunk.count = kInPlace + 1;
    SetSpilledAt(i, {c, c});
    FState[i] = uint8_t((FState[i] & kSourceBits) | kSpilled);
    ++FRowSpills[size_t(y)];
  }

  void Append(size_t i, Op op) {
    Spilled at = SpilledAt(i);
    if (FChunks[at.tail].count == kChunkOps) {
      const uint32_t c = NewChunk();
      FChunks[at.tail].next = c;
      at.tail = c;
      SetSpilledAt(i, at);
    }
    Chunk& tail = FChunks[at.tail];
    tail.ops[tail.count++] = op;
  }

  // The pixel's chunks go back to the pool; its state is for the caller to set.
  void Unspill(size_t i, int32_t y) {
    const Spilled at = SpilledAt(i);
    FChunks[at.tail].next = FFreeChunk;
    FFreeChunk = at.head;
    FState[i] &= uint8_t(~kSpilled);
    --FRowSpills[size_t(y)];
  }

  size_t Length(size_t i) const {
    const uint8_t state = FState[i];
    if (!(state & kSpilled)) return state == kColour ? 0 : state >> kCountShift;
    size_t n = 0;
    for (uint32_t c = SpilledAt(i).head; c != kNoChunk; c = FChunks[c].next) n += FChunks[c].count;
    return n;
  }

  template <class Blend>
  uint32_t Replay(size_t i, uint32_t pixel, const Blend& blend) const {
    const uint8_t state = FState[i];
    if (!(state & kSpilled)) {
      const Op* ops = &FPlaces[i * kInPlace];
      const uint32_t count = state >> kCountShift;
      for (uint32_t k = 0; k < count; ++k) pixel = blend(pixel, ops[k]);
      return pixel;
    }
    for (uint32_t c = SpilledAt(i).head; c != kNoChunk; c = FChunks[c].next) {
      const Chunk& chunk = FChunks[c];
      for (uint32_t k = 0; k < chunk.count; ++k) pixel = blend(pixel, chunk.ops[k]);
    }
    return pixel;
  }

  template <class Blend>
  void ComposeRow(const uint32_t* old_row, const uint32_t* new_row, uint32_t* out, int32_t y,
                  const Blend& blend) const {
    const size_t row = Index(0, y);
    const uint8_t* state = &FState[row];
    const uint32_t* colour = &FDark[row];
    int32_t x = 0;
    while (x < FWidth) {
      // A run of bare pixels of one picture is copied as a block.
      const uint8_t s = state[x];
      if (s == kOld || s == kNew) {
        int32_t end = x + 1;
        const uint64_t eight_same = 0x0101010101010101ull * s;
        for (uint64_t eight; end + 8 <= FWidth; end += 8) {
          std::memcpy(&eight, state + end, sizeof eight);
          if (eight != eight_same) break;
        }
        while (end < FWidth && state[end] == s) ++end;
        std::memcpy(out + x, (s == kOld ? old_row : new_row) + x, size_t(end - x) * 4);
        x = end;
        continue;
      }
      if (s == kColour) {
        out[x] = colour[x];
      } else {
        const uint32_t* picture = (s & kSourceBits) == kOld ? old_row : new_row;
        out[x] = Replay(row + size_t(x), picture[x], blend);
      }
      ++x;
    }
  }

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<uint8_t> FState;
  // What the pixel's list makes of 0 and of 255 in every byte; the colour of a kColour pixel in
  // FDark.
  std::unique_ptr<uint32_t[]> FDark;
  std::unique_ptr<uint32_t[]> FBright;
  std::unique_ptr<Op[]> FPlaces;  // kInPlace per pixel
  std::vector<Chunk> FChunks;
  uint32_t FFreeChunk = kNoChunk;    // the first of the free chunks, linked by `next`
  std::vector<uint32_t> FRowSpills;  // per row: pixels whose list is in the pool
};
