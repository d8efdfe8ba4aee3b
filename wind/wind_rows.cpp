#include "wind/wind_rows.h"

#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/parallel.h"

namespace windrows {

namespace {

// Rows a band copies at least: a thread is worth waking for some 64 KB or more of a 1080p row.
constexpr int32_t kRowsPerBand = 8;

}  // namespace

bool SameSize(const TBitmap& a, const TBitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         a.PixelFormat() == TPixelFormat::pf32bit && b.PixelFormat() == TPixelFormat::pf32bit;
}

void CopyPicture(TBitmap& from, TBitmap& to) {
  if (!SameSize(from, to) || from.Empty()) {
    to.Canvas().Draw(0, 0, from);
    return;
  }
  const size_t row_bytes = size_t(from.Width()) * 4;
  rtl::ParallelFor(from.Height(), kRowsPerBand, [&](int32_t begin, int32_t end) {
    std::memcpy(to.Row32(begin), from.Row32(begin), row_bytes * size_t(end - begin));
  });
}

}  // namespace windrows
