/*
 * Finds embedded resources by name and turns them into text or bitmaps. The table is borrowed, not
 * copied, so it must outlive the lookups and the entries they return. Until one is installed the
 * count is 0 and every lookup misses.
 */
#include "platform/kit/resources.h"

#include <cstring>

#include "platform/dib/dib.h"
#include "platform/graphics/bitmap.h"

namespace {

const TResourceEntry* g_entries = nullptr;
size_t g_count = 0;

}  // namespace

void SetResourceTable(const TResourceEntry* entries, size_t count) {
  g_entries = entries;
  g_count = count;
}

const TResourceEntry* FindResource(const std::string& name) {
  for (size_t i = 0; i < g_count; ++i) {
    // The match is exact, including case, and the first of two equal names wins.
    if (name == g_entries[i].Name) return &g_entries[i];
  }
  return nullptr;
}

std::string LoadTextResource(const std::string& name) {
  const TResourceEntry* r = FindResource(name);
  if (!r) throw EResNotFound("Resource " + name + " not found");
  // The length comes from the entry, so zero bytes inside the data are kept.
  return std::string(reinterpret_cast<const char*>(r->Data), r->Size);
}

void LoadBitmapResource(const std::string& name, TBitmap& bitmap) {
  const TResourceEntry* r = FindResource(name);
  if (!r) throw EResNotFound("Resource " + name + " not found");
  // Decoding comes before any change to the bitmap, so data that does not decode leaves the old
  // picture in place.
  const dib::Image image = dib::DecodeBMPFile(r->Data, r->Size);
  bitmap.SetSize(0, 0);  // nothing of the old picture needs converting to the new format
  if (image.indexed) {
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);
    bitmap.SetSize(image.width, image.height);
    TPalette palette{};
    for (size_t i = 0; i < 256; ++i) palette[i] = image.palette[i];
    bitmap.SetPalette(palette);
    for (int32_t y = 0; y < image.height; ++y) {
      std::memcpy(bitmap.ScanLine(y), image.indices.data() + size_t(y) * size_t(image.width),
                  size_t(image.width));
    }
    return;
  }
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetSize(image.width, image.height);
  for (int32_t y = 0; y < image.height; ++y) {
    // The offset counts pixels but memcpy counts bytes, hence the factor 4 only there.
    std::memcpy(bitmap.Row32(y), image.pixels.data() + size_t(y) * size_t(image.width),
                size_t(image.width) * 4);
  }
  // Converted last, because the rows above are copied in as 32-bit pixels.
  if (image.bits_per_pixel == 24) bitmap.SetPixelFormat(TPixelFormat::pf24bit);
}
