// A raw YUV4MPEG2 stream, 4:4:4 (C444) so that every pixel of any size survives, written
// directly, frame by frame: the Y plane, then U, then V.
#include "host/y4m_sink.h"

#include <vector>

#include "host/frame_sink.h"
#include "host/output_file.h"

namespace host {
namespace {

class Y4mSink : public FrameSink {
 public:
  Y4mSink(const std::string& path, const SinkOptions& options)
      : file_(path), path_(path), row_(size_t(options.width)) {
    file_.Write("YUV4MPEG2 W" + std::to_string(options.width) + " H" +
                std::to_string(options.height) + " F" + std::to_string(options.fps) +
                ":1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n");
  }

  // Plane by plane (Y, then U, then V), a row at a time through one row buffer, so that the
  // sink holds one row of the stage, not a frame; stdio gathers the rows into large writes.
  void WriteFrame(const Picture& stage) override {
    file_.Write("FRAME\n", 6);
    WritePlane(stage, [](uint32_t r, uint32_t g, uint32_t b) { return y4m::Luma(r, g, b); });
    WritePlane(stage,
               [](uint32_t r, uint32_t g, uint32_t b) { return y4m::BlueDifference(r, g, b); });
    WritePlane(stage,
               [](uint32_t r, uint32_t g, uint32_t b) { return y4m::RedDifference(r, g, b); });
    ++frames_;
  }

  void Commit() override { file_.Commit(); }

  std::string Description() const override {
    return std::to_string(frames_) + " frames in " + path_;
  }

 private:
  template <class Component>
  void WritePlane(const Picture& stage, Component component) {
    const int32_t width = stage.width;  // a local: the byte stores cannot alias it
    uint8_t* const out = row_.data();
    for (int32_t y = 0; y < stage.height; ++y) {
      const uint32_t* in = stage.Row(y);
      for (int32_t x = 0; x < width; ++x) {
        out[x] = component(RedOf(in[x]), GreenOf(in[x]), BlueOf(in[x]));
      }
      file_.Write(out, size_t(width));
    }
  }

  OutputFile file_;
  std::string path_;
  std::vector<uint8_t> row_;  // one row of one plane
  int frames_ = 0;
};

}  // namespace

std::unique_ptr<FrameSink> OpenY4m(const std::string& path, const SinkOptions& options) {
  return std::make_unique<Y4mSink>(path, options);
}

}  // namespace host
