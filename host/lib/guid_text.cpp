/*
 * Converts GUIDs to text and back, and compares them. ParseGuid reads what GuidText writes, and
 * also accepts lower-case digits and text without braces.
 */
#include "host/lib/guid_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace host {

std::string GuidText(const MervoGUID& g) {
  // Room for the 38 characters and the closing zero.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                unsigned(g.data1), unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1],
                g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

std::optional<MervoGUID> ParseGuid(const std::string& text) {
  std::string s = text;
  // Braces are removed only as a pair. The length test that follows keeps each s[at] below within
  // the text.
  if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
  if (s.size() != 36) return std::nullopt;
  uint8_t bytes[16];
  size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    // The hyphens lie between whole bytes, so they need checking only before a pair of digits: 32
    // digits and 4 hyphens make up the 36 characters.
    if (at == 8 || at == 13 || at == 18 || at == 23) {
      if (s[at] != '-') return std::nullopt;
      ++at;
    }
    unsigned value = 0;
    for (int k = 0; k < 2; ++k, ++at) {
      const unsigned char c = static_cast<unsigned char>(s[at]);
      if (!std::isxdigit(c)) return std::nullopt;
      value = value * 16 + unsigned(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    bytes[i] = uint8_t(value);
  }
  MervoGUID g{};
  // The text has the highest digits first; shifting builds the number the same way on any byte
  // order, where copying the bytes would not.
  g.data1 =
      uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  g.data2 = uint16_t(bytes[4] << 8 | bytes[5]);
  g.data3 = uint16_t(bytes[6] << 8 | bytes[7]);
  std::memcpy(g.data4, bytes + 8, 8);
  return g;
}

bool SameGuid(const MervoGUID& a, const MervoGUID& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::memcmp(a.data4, b.data4, 8) == 0;
}

}  // namespace host
