// A raw YUV4MPEG2 stream, 4:4:4 (C444) so that every pixel of any size survives, written
// directly, frame by frame: the Y plane, then U, then V.
#include "host/lib/y4m_sink.h"

#include <cstring>
#include <vector>

#include "host/lib/frame_sink.h"
#include "host/lib/output_file.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

namespace y4m {
namespace {

void ConvertPixels(const uint32_t* in, int32_t count, uint8_t* luma, uint8_t* blue, uint8_t* red) {
  for (int32_t x = 0; x < count; ++x) {
    const uint32_t r = RedOf(in[x]), g = GreenOf(in[x]), b = BlueOf(in[x]);
    luma[x] = Luma(r, g, b);
    blue[x] = BlueDifference(r, g, b);
    red[x] = RedDifference(r, g, b);
  }
}

#if defined(__SSE2__)
// The weighted sums of four pixels from pairs of 16-bit lanes: (blue, red) and (green, fourth
// byte) each multiplied by a pair of weights and added (the fourth byte's weight is 0), plus a
// rounding term, shifted down to bytes in 32-bit lanes. The colour differences carry a bias of
// 128 * 256 so that their sums are never negative: (s + 32768) >> 8 is (s >> 8) + 128.
struct Weights {
  __m128i blue_red, green, add;
};

inline __m128i Weigh(__m128i blue_red, __m128i green, const Weights& w) {
  const __m128i sum =
      _mm_add_epi32(_mm_madd_epi16(blue_red, w.blue_red), _mm_madd_epi16(green, w.green));
  return _mm_srli_epi32(_mm_add_epi32(sum, w.add), 8);
}

// Four vectors of 32-bit values 0 .. 255 into sixteen bytes.
inline void StoreBytes(uint8_t* out, const __m128i v[4]) {
  const __m128i low = _mm_packs_epi32(v[0], v[1]), high = _mm_packs_epi32(v[2], v[3]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
}

// Converts the longest multiple of sixteen pixels; answers how many that was.
int32_t ConvertVectors(const uint32_t* in, int32_t width, uint8_t* luma, uint8_t* blue,
                       uint8_t* red) {
  const __m128i pairs = _mm_set1_epi32(0x00FF00FF);
  const Weights y{_mm_set1_epi32(66 << 16 | 25), _mm_set1_epi32(129), _mm_set1_epi32(128 + 4096)};
  const Weights u{_mm_set1_epi32(int32_t(uint32_t(-38) << 16 | 112)), _mm_set1_epi32(uint16_t(-74)),
                  _mm_set1_epi32(128 + 32768)};
  const Weights v{_mm_set1_epi32(112 << 16 | uint16_t(-18)), _mm_set1_epi32(uint16_t(-94)),
                  _mm_set1_epi32(128 + 32768)};
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    __m128i ys[4], us[4], vs[4];
    for (int k = 0; k < 4; ++k) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4 * k));
      const __m128i blue_red = _mm_and_si128(p, pairs);
      const __m128i green = _mm_and_si128(_mm_srli_epi32(p, 8), pairs);
      ys[k] = Weigh(blue_red, green, y);
      us[k] = Weigh(blue_red, green, u);
      vs[k] = Weigh(blue_red, green, v);
    }
    StoreBytes(luma + x, ys);
    StoreBytes(blue + x, us);
    StoreBytes(red + x, vs);
  }
  return x;
}
#else
int32_t ConvertVectors(const uint32_t*, int32_t, uint8_t*, uint8_t*, uint8_t*) {
  return 0;
}
#endif

}  // namespace

void ConvertRow(const uint32_t* in, int32_t width, uint8_t* luma, uint8_t* blue, uint8_t* red) {
  const int32_t done = ConvertVectors(in, width, luma, blue, red);
  ConvertPixels(in + done, width - done, luma + done, blue + done, red + done);
}

}  // namespace y4m

namespace {

std::string Header(const SinkOptions& options) {
  return "YUV4MPEG2 W" + std::to_string(options.width) + " H" + std::to_string(options.height) +
         " F" + std::to_string(options.fps.num) + ":" + std::to_string(options.fps.den) +
         " Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
}

constexpr char kFrameLine[] = "FRAME\n";
constexpr size_t kFrameLineSize = sizeof kFrameLine - 1;

class Y4mSink : public FrameSink {
 public:
  Y4mSink(const std::string& path, const SinkOptions& options)
      : file_(path),
        path_(path),
        planes_(kFrameLineSize + size_t(options.width) * size_t(options.height) * 3) {
    file_.Write(Header(options));
    std::memcpy(planes_.data(), kFrameLine, kFrameLineSize);
  }

  // One pass over the stage into the three planes of the frame, behind its "FRAME" line, and
  // one write of the whole: the conversion is vector code and the file gets one large block.
  void WriteFrame(const Picture& stage) override {
    const size_t width = size_t(stage.width), plane = width * size_t(stage.height);
    uint8_t* const luma = planes_.data() + kFrameLineSize;
    uint8_t* const blue = luma + plane;
    uint8_t* const red = blue + plane;
    for (int32_t y = 0; y < stage.height; ++y) {
      const size_t offset = size_t(y) * width;
      y4m::ConvertRow(stage.Row(y), stage.width, luma + offset, blue + offset, red + offset);
    }
    file_.Write(planes_.data(), planes_.size());
    ++frames_;
  }

  void Commit() override { file_.Commit(); }

  std::string Description() const override {
    return std::to_string(frames_) + " frames in " + path_;
  }

 private:
  OutputFile file_;
  std::string path_;
  std::vector<uint8_t> planes_;  // "FRAME\n" and the Y, U and V planes of one frame
  int frames_ = 0;
};

}  // namespace

int64_t Y4mBytes(const SinkOptions& options, int64_t frames) {
  const int64_t frame = int64_t(kFrameLineSize) + int64_t(options.width) * options.height * 3;
  return int64_t(Header(options).size()) + frames * frame;
}

std::unique_ptr<FrameSink> OpenY4m(const std::string& path, const SinkOptions& options) {
  return std::make_unique<Y4mSink>(path, options);
}

}  // namespace host
