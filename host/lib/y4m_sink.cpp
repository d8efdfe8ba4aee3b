// A raw YUV4MPEG2 stream, 4:4:4 (C444) so that every pixel of any size survives, written
// directly, frame by frame: the Y plane, then U, then V.
#include "host/lib/y4m_sink.h"

#include <vector>

#include "host/lib/frame_sink.h"
#include "host/lib/output_file.h"

namespace host {
namespace {

class Y4mSink : public FrameSink {
 public:
  Y4mSink(const std::string& path, const SinkOptions& options)
      : file_(path),
        path_(path),
        row_(size_t(options.width)),
        chroma_(size_t(options.width) * size_t(options.height) * 2) {
    file_.Write("YUV4MPEG2 W" + std::to_string(options.width) + " H" +
                std::to_string(options.height) + " F" + std::to_string(options.fps) +
                ":1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n");
  }

  // One pass over the stage: each row's luma is written at once, while the two colour-difference
  // planes, which the stream holds after the whole luma plane, wait in a buffer of two bytes per
  // pixel. Reading the stage once keeps the conversion within the frame budget; not holding the
  // luma plane keeps a 4K run's memory down.
  void WriteFrame(const Picture& stage) override {
    file_.Write("FRAME\n", 6);
    const int32_t width = stage.width;  // locals: the byte stores cannot alias them
    const size_t plane = chroma_.size() / 2;
    uint8_t* const luma = row_.data();
    uint8_t* const blue = chroma_.data();
    uint8_t* const red = blue + plane;
    for (int32_t y = 0; y < stage.height; ++y) {
      const size_t offset = size_t(y) * size_t(width);
      ConvertRow(stage.Row(y), width, luma, blue + offset, red + offset);
      file_.Write(luma, size_t(width));
    }
    file_.Write(chroma_.data(), chroma_.size());
    ++frames_;
  }

  void Commit() override { file_.Commit(); }

  std::string Description() const override {
    return std::to_string(frames_) + " frames in " + path_;
  }

 private:
  static void ConvertRow(const uint32_t* in, int32_t width, uint8_t* luma, uint8_t* blue,
                         uint8_t* red) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t r = RedOf(in[x]), g = GreenOf(in[x]), b = BlueOf(in[x]);
      luma[x] = y4m::Luma(r, g, b);
      blue[x] = y4m::BlueDifference(r, g, b);
      red[x] = y4m::RedDifference(r, g, b);
    }
  }

  OutputFile file_;
  std::string path_;
  std::vector<uint8_t> row_;     // one row of luma
  std::vector<uint8_t> chroma_;  // the U and V planes of one frame
  int frames_ = 0;
};

}  // namespace

std::unique_ptr<FrameSink> OpenY4m(const std::string& path, const SinkOptions& options) {
  return std::make_unique<Y4mSink>(path, options);
}

}  // namespace host
