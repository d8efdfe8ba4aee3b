#include "earth/earth_crack_paint.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "imaging/color_alpha.h"
#include "imaging/shaded_line.h"
#include "platform/rtl/parallel.h"

namespace {

// The probes' pens. Places and weights depend only on the pen's width and style and on the end
// points; each probe's colours make one thing readable from every pixel.
//   "weights": a black pen with the fourth byte 1, no relief, over white with the fourth byte
//   255. A set pixel reads 0x01000000; a blended one has the fourth byte 0 and the level
//   (0 * w + 255 * (256 - w)) >> 8 = 255 - w in every channel; an untouched one stays white.
constexpr TColor kWeightsPen = 0x01000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
//   "sides": a grey pen of 128 with a relief of 127, so that the darkest shade is 1 and the
//   brightest 255, over white: an edge blended toward the brightest shade stays 255.
constexpr TColor kSidesPen = RGB(128, 128, 128);
constexpr int32_t kSidesRelief = 127;
// The real pen is checked over black and over a colour whose channels all differ.
constexpr uint32_t kBlack = 0;
constexpr uint32_t kCheckFill = 0x7F4080FF;

bool IsGrey(uint32_t c) {
  return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF);
}

// The pen colour adjusted as DrawShadedLine adjusts it at the edges of its band.
uint32_t Shade(TColor pen, int32_t brightness, int32_t contrast) {
  TColorAlpha shade;
  shade.Color = pen;
  shade.ApplyBrightnessContrast(brightness, contrast);
  return shade.Color;
}

uint8_t Blended(uint32_t level, uint32_t weight, uint32_t channel) {
  return uint8_t((level * weight + channel * (256 - weight)) >> 8);
}

// A pixel's fill after a blend toward a grey level: each channel moved, the fourth byte 0.
uint32_t BlendedPixel(uint32_t fill, uint32_t level, uint32_t weight) {
  return uint32_t(Blended(level, weight, fill & 0xFF)) |
         uint32_t(Blended(level, weight, (fill >> 8) & 0xFF)) << 8 |
         uint32_t(Blended(level, weight, (fill >> 16) & 0xFF)) << 16;
}

void Fill(TBitmap& probe, uint32_t pixel) {
  for (int32_t y = 0; y < probe.Height(); ++y) {
    std::fill_n(probe.Row32(y), probe.Width(), pixel);
  }
}

// Pixels per band of the pool: a pixel's table costs about as much as a row of a frame.
constexpr int32_t kPixelsPerBand = 64;

}  // namespace

bool TCrackPaint::Learn(const TCrack& crack, const Line& line, int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  operations_.clear();
  first_op_.clear();
  places_.clear();
  tables_.clear();
  painted_.clear();
  bool learnt = true;
  for (size_t k = 0; k + 1 < kCrackPoints && learnt; ++k) {
    learnt = LearnSegment(crack[k], crack[k + 1], line, uint8_t(k), operations_);
  }
  probe_.SetWidth(0);
  probe_.SetHeight(0);
  if (!learnt) {
    operations_.clear();
    return false;
  }
  // Each pixel's operations together, in the order the segments paint them (a segment touches a
  // pixel once), the pixels row by row.
  std::stable_sort(operations_.begin(), operations_.end(),
                   [](const Operation& a, const Operation& b) { return a.pixel < b.pixel; });
  for (size_t i = 0; i < operations_.size(); ++i) {
    const uint32_t p = operations_[i].pixel;
    if (i == 0 || p != operations_[i - 1].pixel) {
      first_op_.push_back(uint32_t(i));
      places_.push_back({int32_t(p % uint32_t(width_)), int32_t(p / uint32_t(width_))});
    }
  }
  first_op_.push_back(uint32_t(operations_.size()));
  // Every table changes nothing yet.
  Table identity;
  std::iota(identity.begin(), identity.end(), uint8_t(0));
  tables_.assign(places_.size(), identity);
  painted_.assign(places_.size(), 0);
  return true;
}

bool TCrackPaint::LearnSegment(TPoint a, TPoint b, const Line& line, uint8_t segment,
                               std::vector<Operation>& operations) {
  // The box the band can reach, clipped to the picture: DrawShadedLine clips by skipping what
  // lies outside, so a probe of that box sees every pixel the segment touches.
  const int64_t margin = int64_t(std::max(line.pen.Width, 1)) + 2;
  const int64_t x0 = std::max<int64_t>(0, std::min(a.x, b.x) - margin);
  const int64_t y0 = std::max<int64_t>(0, std::min(a.y, b.y) - margin);
  const int64_t x1 = std::min<int64_t>(width_, std::max(a.x, b.x) + margin + 1);
  const int64_t y1 = std::min<int64_t>(height_, std::max(a.y, b.y) + margin + 1);
  if (x0 >= x1 || y0 >= y1) return true;
  probe_.SetPixelFormat(TPixelFormat::pf32bit);
  probe_.SetWidth(int32_t(x1 - x0));
  probe_.SetHeight(int32_t(y1 - y0));
  const int32_t w = probe_.Width(), h = probe_.Height();
  auto draw = [&](TColor color, int32_t brightness, int32_t contrast) {
    TPen& pen = probe_.Canvas().Pen;
    pen = line.pen;
    pen.Color = color;
    DrawShadedLine(probe_, int32_t(a.x - x0), int32_t(a.y - y0), int32_t(b.x - x0),
                   int32_t(b.y - y0), brightness, contrast);
  };
  auto at = [&](int32_t x, int32_t y) -> uint32_t& { return probe_.Row32(y)[x]; };

  // Which pixels are touched, how, and by what weight. The later probes touch the same pixels,
  // so only those are filled again and read.
  struct Touch {
    int32_t x, y;
    bool set;
    uint32_t weight;
    bool bright = false;
    uint8_t level = 0;
  };
  std::vector<Touch> touched;
  Fill(probe_, kWhite);
  draw(kWeightsPen, 0, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = at(x, y);
      if (p == kWhite) continue;
      if (p == kWeightsPen) {
        touched.push_back({x, y, true, 0});
      } else if ((p >> 24) == 0 && IsGrey(p)) {
        touched.push_back({x, y, false, 255 - (p & 0xFF)});
      } else {
        return false;
      }
    }
  }
  // Toward which shade each edge is blended.
  for (const Touch& t : touched) at(t.x, t.y) = kWhite;
  draw(kSidesPen, kSidesRelief, 0);
  for (Touch& t : touched) t.bright = (at(t.x, t.y) & 0xFF) == 255;

  const uint32_t dark = Shade(line.pen.Color, -line.brightness, -line.contrast);
  const uint32_t bright = Shade(line.pen.Color, line.brightness, line.contrast);
  if (!IsGrey(dark) || !IsGrey(bright)) return false;
  // The real pen over black gives the set pixels' levels; over black and over a colour it must
  // give what the learnt operations give.
  for (const uint32_t fill : {kBlack, kCheckFill}) {
    for (const Touch& t : touched) at(t.x, t.y) = fill;
    draw(line.pen.Color, line.brightness, line.contrast);
    for (Touch& t : touched) {
      const uint32_t p = at(t.x, t.y);
      if (t.set) {
        if (fill == kBlack) t.level = uint8_t(p & 0xFF);
        if (p != t.level * 0x010101u) return false;
      } else {
        t.level = uint8_t((t.bright ? bright : dark) & 0xFF);
        if (p != BlendedPixel(fill, t.level, t.weight)) return false;
      }
    }
  }
  for (const Touch& t : touched) {
    operations.push_back(
        {uint32_t((y0 + t.y) * width_ + (x0 + t.x)), segment, t.set, t.level, uint8_t(t.weight)});
  }
  return true;
}

void TCrackPaint::Apply(const Operation& op, Table& table) {
  if (op.set) {
    table.fill(op.level);
    return;
  }
  // level * weight + v * (256 - weight) is at most 255 * 256: 16 bits, so that a row of them
  // becomes vector code.
  const uint16_t toward = uint16_t(op.level * op.weight), keep = uint16_t(256 - op.weight);
  for (uint8_t& level : table) level = uint8_t(uint16_t(toward + level * keep) >> 8);
}

void TCrackPaint::Paint(int32_t segments) {
  const int32_t last = std::clamp<int32_t>(segments, 0, int32_t(kCrackPoints - 1));
  // Each pixel's operations touch only its own table: ranges of pixels run side by side.
  rtl::ParallelFor(int32_t(places_.size()), kPixelsPerBand, [&](int32_t begin, int32_t end) {
    for (int32_t i = begin; i < end; ++i) {
      for (uint32_t k = first_op_[size_t(i)]; k < first_op_[size_t(i) + 1]; ++k) {
        const Operation& op = operations_[k];
        if (op.segment >= last) break;
        Apply(op, tables_[size_t(i)]);
        painted_[size_t(i)] = 1;
      }
    }
  });
}

void TCrackPaint::ApplyTo(TBitmap& image) const {
  if (image.Width() != width_ || image.Height() != height_) return;
  rtl::ParallelFor(int32_t(places_.size()), kPixelsPerBand, [&](int32_t begin, int32_t end) {
    for (int32_t i = begin; i < end; ++i) {
      if (!painted_[size_t(i)]) continue;
      const Table& table = tables_[size_t(i)];
      uint32_t& p = image.Row32(places_[size_t(i)].y)[places_[size_t(i)].x];
      p = uint32_t(table[p & 0xFF]) | uint32_t(table[(p >> 8) & 0xFF]) << 8 |
          uint32_t(table[(p >> 16) & 0xFF]) << 16;
    }
  });
}
