#include "host/lib/byte_size.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace host {

std::string ByteSize(double bytes) {
  const char* units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
  size_t unit = 0;
  // Up to five digits before the next unit: "3072 MB" reads better than "3 GB" rounded.
  while (bytes >= 10 * 1024 && unit + 1 < std::size(units)) {
    bytes /= 1024;
    ++unit;
  }
  return std::to_string(std::llround(std::max(bytes, 0.0))) + " " + units[unit];
}

}  // namespace host
