// What painting the Earth "Step" crack does to the old picture, kept per pixel so that it can be
// applied to any picture.
//
// DrawShadedLine sets the pixels inside its band to shades of the pen and blends the two outer
// ones toward the darkest or the brightest shade by a weight. The places, the shades and the
// weights do not depend on the picture; only the blended edges' results do, through a chain of
// roundings that grows with every frame painting them again. With a grey pen each of those
// operations works on the three colour channels alike, so what all the painting so far has done
// to one pixel is a table of 256 levels (the level a channel ends at, for each level it started
// at) and a fourth byte of 0.
//
// Each segment's operations are learnt once, by drawing it with DrawShadedLine itself onto probe
// pictures, with pens chosen so that every pixel tells what was done to it; the learnt
// operations are then checked against the real pen on two more probes. They are kept by pixel,
// in the segments' order, so that painting and applying run on the engine's threads over ranges
// of pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "earth/earth_crack.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

class TCrackPaint {
 public:
  // The line DrawShadedLine draws for every segment.
  struct Line {
    TPen pen;
    int32_t brightness, contrast;
  };

  // Learns segments 1 .. 19 of `crack` drawn with `line` on a width x height picture and starts
  // with nothing painted. False, with nothing kept, when the pen is not grey or a probe shows
  // anything but the operations above.
  bool Learn(const TCrack& crack, const Line& line, int32_t width, int32_t height);

  // One frame's painting: segments 1 .. segments, in order.
  void Paint(int32_t segments);
  // The painting so far, applied to `image` (the size learnt).
  void ApplyTo(TBitmap& image) const;

  size_t Pixels() const { return places_.size(); }

 private:
  // What one segment does to one pixel: sets every channel to `level`, or blends it toward
  // `level` by `weight` / 256.
  struct Operation {
    uint32_t pixel;   // y * width + x
    uint8_t segment;  // 0 for segment 1
    bool set;
    uint8_t level, weight;
  };
  using Table = std::array<uint8_t, 256>;

  bool LearnSegment(TPoint a, TPoint b, const Line& line, uint8_t segment,
                    std::vector<Operation>& operations);
  static void Apply(const Operation& op, Table& table);

  int32_t width_ = 0, height_ = 0;
  std::vector<Operation> operations_;  // by pixel, then by segment
  std::vector<uint32_t> first_op_;     // per pixel touched, and one past the last: into operations_
  std::vector<TPoint> places_;         // the pixels the crack touches, row by row
  std::vector<Table> tables_;          // per pixel touched
  std::vector<uint8_t> painted_;       // per pixel touched: whether any painting reached it yet
  TBitmap probe_;
};
