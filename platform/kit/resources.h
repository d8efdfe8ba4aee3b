// The library's own resources (bitmaps and form definitions), embedded at build time and looked
// up by name. Bitmap resources are BMP files; a number names a resource as its decimal text
// ("102").
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

class TBitmap;

struct TResourceEntry {
  const char* Name;
  const uint8_t* Data;
  size_t Size;
};

class EResNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Installs the table the lookups search (done once by the library's start-up, or by a test).
void SetResourceTable(const TResourceEntry* entries, size_t count);
// nullptr when there is no resource of that name.
const TResourceEntry* FindResource(const std::string& name);
// The resource's bytes as text (form definitions); raises EResNotFound.
std::string LoadTextResource(const std::string& name);
// Decodes a bitmap resource into `bitmap`: 1-, 4- and 8-bit pictures become 8-bit bitmaps with
// their palette, 24- and 32-bit pictures keep their depth. Raises EResNotFound when there is no
// such resource, std::runtime_error when it does not decode.
void LoadBitmapResource(const std::string& name, TBitmap& bitmap);
