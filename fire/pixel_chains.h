// TPixelChains: the frame of a kind that burns on into its previous frame, kept without its
// pixels, so that the frame can be composed from any pair of pictures.
//
// Such a kind covers parts of its frame with the new picture and lays blends over what is there
// (stamps, a charred band, the flame). Every pixel of its frame is therefore a picture's pixel,
// old or new, with the blends laid over it since it was last covered, in order. The chains keep
// exactly that per pixel: which picture (or a colour: see below) and the list of blends. Composing
// replays each list on the pixel of the moment's picture with the kind's own integer arithmetic
// in the same order, so the bytes are those of a run that drew onto its frames between those two
// pictures.
//
// Every blend works on each byte of a pixel on its own, as x -> (x * w + c) >> 8 with w <= 256,
// which never lowers a byte and moves it by at most as much as x moved. A list therefore maps
// every byte monotonically, and when it takes 0 and 255 to the same value it takes every value
// there: its result no longer depends on the picture. Such a pixel becomes that colour, and any
// blend laid over it later is applied at once. A list is checked for this whenever its length
// reaches a power of two, so strong blends keep the lists short; a list that is still too long
// (many faint blends on a pixel that nothing covers) moves on to an overflow store.
//
// `Op` is what one blend is stored as; `Blend` applies one to a pixel:
//   uint32_t Blend(uint32_t pixel, Op op) const.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics/bitmap.h"

template <class Op>
class TPixelChains {
 public:
  // Blends kept in place per pixel; longer lists go to the overflow store.
  static constexpr int32_t kInPlace = 8;

  // A frame of `width` x `height` pixels of the old picture with nothing laid over them. Sizes
  // the planes; the overflow store keeps what it has grown to.
  void Start(int32_t width, int32_t height) {
    FWidth = width;
    FHeight = height;
    const size_t n = size_t(width) * size_t(height);
    FSource.assign(n, kOld);
    FCount.assign(n, 0);
    FColour.assign(n, 0);
    FOps.assign(n * kInPlace, Op{});
    FSpill.assign(n, kNoSpill);
    FSpillLists.clear();
    FFreeSpills.clear();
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
    const size_t i = Index(x0, y), n = size_t(x1 - x0);
    std::memset(&FSource[i], kNew, n);
    std::memset(&FCount[i], 0, n);
    for (size_t k = i; k < i + n; ++k) {
      if (FSpill[k] != kNoSpill) ReleaseSpill(k);
    }
  }

  // True when pixel (x, y) is its picture's pixel with nothing laid over it.
  bool Bare(int32_t x, int32_t y) const {
    const size_t i = Index(x, y);
    return FSource[i] != kColour && FCount[i] == 0;
  }

  // Lays a blend over pixel (x, y), which must lie in the frame.
  template <class Blend>
  void Lay(int32_t x, int32_t y, Op op, const Blend& blend) {
    Lay(Index(x, y), op, blend);
  }
  template <class Blend>
  void Lay(size_t i, Op op, const Blend& blend) {
    if (FSource[i] == kColour) {
      FColour[i] = blend(FColour[i], op);
      return;
    }
    const uint32_t count = FCount[i];
    if (count < kInPlace) {
      FOps[i * kInPlace + count] = op;
      FCount[i] = uint8_t(count + 1);
      if (((count + 1) & count) == 0 && count > 0) Settle(i, blend);  // at 2, 4 and 8
      return;
    }
    LaySpilled(i, op, blend);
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

  // For tests and measurements: the longest list, and how many pixels overflow.
  int32_t LongestList() const;
  size_t SpilledPixels() const { return FSpillLists.size() - FFreeSpills.size(); }

 private:
  enum : uint8_t { kOld = 0, kNew = 1, kColour = 2 };
  static constexpr uint32_t kNoSpill = 0xFFFFFFFFu;

  size_t Index(int32_t x, int32_t y) const { return size_t(y) * size_t(FWidth) + size_t(x); }

  template <class Blend>
  uint32_t Replay(size_t i, uint32_t pixel, const Blend& blend) const {
    const Op* ops = &FOps[i * kInPlace];
    const uint32_t count = FCount[i];
    for (uint32_t k = 0; k < count; ++k) pixel = blend(pixel, ops[k]);
    if (FSpill[i] != kNoSpill) {
      for (const Op op : FSpillLists[FSpill[i]]) pixel = blend(pixel, op);
    }
    return pixel;
  }

  // A pixel whose list no longer depends on its picture becomes the list's colour.
  template <class Blend>
  void Settle(size_t i, const Blend& blend) {
    const uint32_t dark = Replay(i, 0u, blend), bright = Replay(i, 0xFFFFFFFFu, blend);
    if (dark != bright) return;
    FSource[i] = kColour;
    FColour[i] = dark;
    FCount[i] = 0;
    if (FSpill[i] != kNoSpill) ReleaseSpill(i);
  }

  template <class Blend>
  void LaySpilled(size_t i, Op op, const Blend& blend) {
    if (FSpill[i] == kNoSpill) {
      if (FFreeSpills.empty()) {
        FSpill[i] = uint32_t(FSpillLists.size());
        FSpillLists.emplace_back();
      } else {
        FSpill[i] = FFreeSpills.back();
        FFreeSpills.pop_back();
      }
    }
    std::vector<Op>& list = FSpillLists[FSpill[i]];
    list.push_back(op);
    const size_t length = list.size() + kInPlace;
    if ((length & (length - 1)) == 0) Settle(i, blend);
  }

  void ReleaseSpill(size_t i) {
    FSpillLists[FSpill[i]].clear();
    FFreeSpills.push_back(FSpill[i]);
    FSpill[i] = kNoSpill;
  }

  template <class Blend>
  void ComposeRow(const uint32_t* old_row, const uint32_t* new_row, uint32_t* out, int32_t y,
                  const Blend& blend) const {
    const size_t row = Index(0, y);
    const uint8_t* source = &FSource[row];
    const uint8_t* count = &FCount[row];
    const uint32_t* colour = &FColour[row];
    for (int32_t x = 0; x < FWidth; ++x) {
      const uint32_t picked = source[x] == kOld ? old_row[x] : new_row[x];
      uint32_t pixel = source[x] == kColour ? colour[x] : picked;
      if (count[x] != 0) pixel = Replay(row + size_t(x), pixel, blend);
      out[x] = pixel;
    }
  }

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<uint8_t> FSource;   // per pixel: kOld, kNew or kColour
  std::vector<uint8_t> FCount;    // per pixel: blends in place
  std::vector<uint32_t> FColour;  // per pixel: the colour of a kColour pixel
  std::vector<Op> FOps;           // per pixel: kInPlace places for blends
  // The overflow store: per pixel the index of its list of further blends, or kNoSpill.
  std::vector<uint32_t> FSpill;
  std::vector<std::vector<Op>> FSpillLists;
  std::vector<uint32_t> FFreeSpills;
};

template <class Op>
int32_t TPixelChains<Op>::LongestList() const {
  int32_t longest = 0;
  for (size_t i = 0; i < FCount.size(); ++i) {
    int32_t n = FCount[i];
    if (FSpill[i] != kNoSpill) n += int32_t(FSpillLists[FSpill[i]].size());
    longest = std::max(longest, n);
  }
  return longest;
}
