// The host's objects the plug-in calls back: settings streams, the cast (the movie's cast
// libraries and members, with their pictures as packed DIBs) and the receiver of registry
// entries. Each is a protocol struct with the host's data appended.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/lib/picture.h"
#include "platform/protocol.h"

namespace host {

// A settings stream over bytes in memory: reads from the start, writes append.
struct MemoryStream : MervoStream {
  MemoryStream();
  explicit MemoryStream(std::vector<uint8_t> contents);
  std::vector<uint8_t> bytes;
  size_t read_position = 0;
};

// A stream that keeps nothing and counts what it is given.
struct CountingStream : MervoStream {
  CountingStream();
  uint64_t count = 0;
};

// A cast member: a name and, for a bitmap member, its picture as a packed DIB.
struct HostMember : MervoMember {
  explicit HostMember(std::string member_name = {});
  // A 32-bit DIB: the picture's alpha in the fourth bytes when it has alpha, else 0.
  void SetPicture(const Picture& picture);
  std::string name;
  std::vector<uint8_t> dib;  // empty: not a bitmap
  int32_t pictures_out = 0;  // get_picture calls not yet released
};

// The movie's cast: cast libraries numbered from 1 in order, each with numbered members.
struct HostCast : MervoMovie {
  HostCast();
  struct Library {
    std::string name;
    std::map<int32_t, std::unique_ptr<HostMember>> members;
  };
  std::vector<Library> libraries;

  // Adds a library and answers its number.
  int32_t AddLibrary(const std::string& name);
  HostMember& AddMember(int32_t library, int32_t number, const std::string& name);
};

// A registry entry as the plug-in published it.
struct RegistryEntry {
  enum class Type { String, Integer, Boolean, Bytes };
  std::string key;
  Type type = Type::String;
  std::string text;
  int32_t integer = 0;
  std::vector<uint8_t> bytes;
};

// Collects the entries of every class, in the order they arrive.
struct RegistryCollector : MervoRegistry {
  RegistryCollector();
  std::vector<std::pair<MervoGUID, RegistryEntry>> entries;
};

}  // namespace host
