// Frames as lossless PNG files in a folder: 0000.png, 0001.png, ... and final.png.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/lib/frame_sink.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"

namespace host {
namespace {

class PngFolderSink : public FrameSink {
 public:
  PngFolderSink(std::string folder, bool final_png)
      : folder_(std::move(folder)), final_png_(final_png) {
    std::error_code error;
    created_ = !std::filesystem::exists(folder_, error);
    std::filesystem::create_directories(folder_, error);
    if (error || !std::filesystem::is_directory(folder_)) {
      throw HostError("cannot write into " + folder_ + ": " +
                      (error ? error.message() : std::string("not a folder")));
    }
  }

  // A run that fails takes back the frames it wrote, so the folder never holds half a run
  // that looks like a whole one.
  ~PngFolderSink() override {
    if (committed_) return;
    for (const std::string& file : written_) std::remove(file.c_str());
    std::error_code error;
    if (created_) std::filesystem::remove(folder_, error);  // only when it is empty
  }

  void WriteFrame(const Picture& stage) override {
    char name[32];
    std::snprintf(name, sizeof name, "%04d.png", count_++);
    Write(name, stage);
  }

  void WriteFinal(const Picture& stage) override {
    if (final_png_) {
      Write("final.png", stage);
    } else {
      WriteFrame(stage);
    }
  }

  void Commit() override { committed_ = true; }

  std::string Description() const override {
    return std::to_string(written_.size()) + " PNG frames in " + folder_;
  }

 private:
  void Write(const char* name, const Picture& stage) {
    const std::string path = (std::filesystem::path(folder_) / name).string();
    WritePng(path, stage, kPngFast);
    written_.push_back(path);
  }

  std::string folder_;
  bool final_png_;
  int count_ = 0;
  bool created_ = false;
  bool committed_ = false;
  std::vector<std::string> written_;
};

}  // namespace

std::unique_ptr<FrameSink> OpenPngFolder(const std::string& folder, const SinkOptions& options) {
  return std::make_unique<PngFolderSink>(folder, options.final_png);
}

}  // namespace host
