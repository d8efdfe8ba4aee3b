// libFuzzer entry: every input must either decode or raise EDibError, reading nothing outside
// the bytes it was given.
#include <cstddef>
#include <cstdint>

#include "platform/dib/dib.h"

namespace {

// Enough for any real cast picture, small enough to stay within the fuzzer's memory limit.
constexpr int64_t kFuzzMaxPixels = int64_t(1) << 22;

template <typename DecodeFn>
void TryDecode(DecodeFn decode, const uint8_t* data, size_t size) {
  try {
    const dib::Image image = decode(data, size, kFuzzMaxPixels);
    if (image.pixels.size() != size_t(image.width) * size_t(image.height)) __builtin_trap();
  } catch (const dib::EDibError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TryDecode([](const uint8_t* d, size_t n, int64_t m) { return dib::DecodePackedDIB(d, n, m); },
            data, size);
  TryDecode([](const uint8_t* d, size_t n, int64_t m) { return dib::DecodeBMPFile(d, n, m); }, data,
            size);
  return 0;
}
