// A host for the protocol tests: loads a plug-in library with dlopen and supplies the host's
// services (streams, a movie with bitmap members, a registry, a form host) over plain memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/protocol.h"
#include "tests/support/test_host.h"

inline bool operator==(const MervoGUID& a, const MervoGUID& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::equal(a.data4, a.data4 + 8, b.data4);
}

namespace abihost {

std::string ToString(const MervoGUID& guid);
MervoGUID GUID(const char* text);

// The five entry points of a loaded library.
class Library {
 public:
  explicit Library(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  void* Symbol(const char* name) const;

  MervoDllGetClassFormFn GetClassForm;
  MervoDllCanUnloadNowFn CanUnloadNow;
  MervoDllGetClassObjectFn GetClassObject;
  MervoDllGetInterfaceFn GetInterface;
  MervoDllGetClassInfoFn GetClassInfo;

  std::vector<MervoClassInfo> Classes() const;

 private:
  void* handle_;
};

// Bytes in memory; reads from the start, writes append. `limit` caps what it will hold or hand
// out, so that a short or full stream can be tried.
struct MemoryStream : MervoStream {
  MemoryStream();
  explicit MemoryStream(std::vector<uint8_t> bytes);
  std::vector<uint8_t> bytes;
  size_t position = 0;
  size_t limit = SIZE_MAX;
};

// Takes everything and keeps only the count.
struct CountingStream : MervoStream {
  CountingStream();
  uint32_t count = 0;
};

struct Member : MervoMember {
  Member();
  std::string name;
  std::vector<uint8_t> dib;  // empty: not a bitmap
  int leases = 0;            // pictures handed out and not yet released
};

// Cast libraries numbered from 1 by their names; members by (library, number).
struct Movie : MervoMovie {
  Movie();
  std::vector<std::string> cast_libs{"Internal"};
  std::map<std::pair<int32_t, int32_t>, std::unique_ptr<Member>> members;
  Member& AddBitmap(int32_t lib, int32_t number, const std::string& name,
                    const testhost::Picture& picture);
};

// Every entry published, as text: integers and Booleans in decimal, bytes as they are.
struct Registry : MervoRegistry {
  Registry();
  struct Value {
    char kind;  // 's' string, 'i' integer, 'b' Boolean, 'x' bytes
    std::string text;
    int32_t number = 0;
    std::vector<uint8_t> bytes;
  };
  std::map<std::string, std::map<std::string, Value>> entries;  // class identifier, key
};

// Runs `body` as the modal loop of every form the plug-in shows.
struct FormHost : MervoFormHost {
  FormHost();
  std::function<void(MervoForm*)> body;
  std::vector<std::string> messages;
  int shown = 0;
};

inline MervoSurface SurfaceOf(testhost::Picture& picture) {
  return MervoSurface{reinterpret_cast<uint8_t*>(picture.pixels.data()), picture.width,
                      picture.height, picture.width * 4};
}

}  // namespace abihost
