// libFuzzer entry: a picture file read by the mervo program. Built once per format; each build
// takes only inputs that start as its format does, so that its time goes to that decoder.
//
// Every input must either give a picture whose size and pixels agree, with fourth bytes 0 when
// it has no alpha, or raise the program's one-line error.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/scratch_folder.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/memory_budget.h"

namespace {

#if defined(FUZZ_PICTURE_FORMAT_png)
constexpr uint8_t kMagic[] = {0x89, 'P', 'N', 'G'};
#elif defined(FUZZ_PICTURE_FORMAT_jpeg)
constexpr uint8_t kMagic[] = {0xFF, 0xD8, 0xFF};
#elif defined(FUZZ_PICTURE_FORMAT_bmp)
constexpr uint8_t kMagic[] = {'B', 'M'};
#else
#error "FUZZ_PICTURE_FORMAT_png, _jpeg or _bmp must be defined"
#endif

// Enough for any real cast picture, small enough to stay within the fuzzer's memory limit.
constexpr int64_t kFuzzMaxPixels = int64_t(1) << 22;

// The cost per pixel that makes the program's own memory check refuse pictures above
// kFuzzMaxPixels, whatever the machine has.
int64_t BytesPerPixel() {
  const int64_t budget = host::AvailableMemory() - host::kReserveBytes;
  return std::max(host::kPictureBytesPerPixel, budget / kFuzzMaxPixels);
}

void Check(const host::Picture& picture) {
  if (picture.width < 1 || picture.height < 1 || picture.width > host::kMaxPictureSide ||
      picture.height > host::kMaxPictureSide) {
    __builtin_trap();
  }
  if (picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) __builtin_trap();
  if (!picture.has_alpha) {
    for (uint32_t p : picture.pixels) {
      if (p >> 24) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int64_t bytes_per_pixel = BytesPerPixel();
  static const fuzz::ScratchFolder scratch("mervo-fuzz-picture");
  static const std::string path = scratch.Path("input");
  if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) return -1;
  if (!scratch.Write(path, data, size)) return -1;
  try {
    Check(host::ReadPicture(path, "fuzz", bytes_per_pixel));
  } catch (const host::HostError&) {
  }
  return 0;
}
