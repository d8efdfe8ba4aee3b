/*
 * Keeps the library-wide table of plug-in classes, the library's own identifier and its version
 * text, and converts class identifiers to and from their braced text form. RegisterPluginClass
 * fills the table, and both FindClass overloads scan it in registration order. The table stores
 * class descriptors by address, so a descriptor must outlive its entry.
 */
#include "platform/kit/classes.h"

#include <cstdio>

namespace {

// Built on first use, so a registration made while other statics are still being initialised finds
// a constructed table.
std::vector<TDXClassEntry>& Table() {
  static std::vector<TDXClassEntry> table;
  return table;
}

TGUID g_library_identifier{};
const char* g_library_version = "";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseGUID(const std::string& text, TGUID& guid) {
  // {8-4-4-4-12}
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  static const int kDashes[] = {9, 14, 19, 24};
  for (int d : kDashes) {
    if (text[size_t(d)] != '-') return false;
  }
  // Decoded here first, so a malformed text leaves `guid` untouched. The 36 characters between the
  // braces less four dashes give 32 digits, hence 16 bytes; a stray dash splits a pair or leaves
  // too few.
  uint8_t bytes[16];
  int n = 0;
  for (size_t i = 1; i + 1 < text.size() && n < 16;) {
    if (text[i] == '-') {
      ++i;
      continue;
    }
    const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[n++] = uint8_t(hi * 16 + lo);
    i += 2;
  }
  if (n != 16) return false;
  guid.data1 =
      uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  guid.data2 = uint16_t(bytes[4] << 8 | bytes[5]);
  guid.data3 = uint16_t(bytes[6] << 8 | bytes[7]);
  for (int i = 0; i < 8; ++i) guid.data4[i] = bytes[8 + i];
  return true;
}

std::string GUIDToString(const TGUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                unsigned(g.data1), unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1],
                g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return buf;
}

void RegisterPluginClass(const TDXClass& cls, const TGUID& identifier) {
  Table().push_back({&cls, identifier, 0});
  if (cls.Kind == TDXClassKind::Register) g_library_identifier = identifier;
}

const std::vector<TDXClassEntry>& ClassTable() {
  return Table();
}

// The result points into the table's vector, so a later registration may invalidate it. Of equal
// identifiers the first registered wins.
const TDXClassEntry* FindClass(const TGUID& identifier) {
  for (const TDXClassEntry& e : Table()) {
    if (e.Identifier == identifier) return &e;
  }
  return nullptr;
}

const TDXClassEntry* FindClass(const TDXClass& cls) {
  for (const TDXClassEntry& e : Table()) {
    if (e.Class == &cls) return &e;
  }
  return nullptr;
}

const TGUID& LibraryIdentifier() {
  return g_library_identifier;
}

void SetLibraryVersion(const char* version) {
  // Only the pointer is kept, so the text must stay alive as long as LibraryVersion may be asked.
  g_library_version = version ? version : "";
}

const char* LibraryVersion() {
  return g_library_version;
}
