// A frame sink for tests: keeps every frame of a run in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/frame_sink.h"

namespace host {

struct FrameList : FrameSink {
  std::vector<std::vector<uint32_t>> frames;
  void WriteFrame(const Picture& stage) override { frames.push_back(stage.pixels); }
  void Commit() override {}
  std::string Description() const override { return "frames in memory"; }
};

}  // namespace host
