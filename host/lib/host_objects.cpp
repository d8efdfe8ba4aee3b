/*
 * Implements the callback side of the host's objects: tables of plain functions that the plug-in
 * calls through, and the constructors that install them. Each callback gets a pointer to the
 * protocol struct and downcasts it to the host type derived from it, which is valid only because
 * the constructors here pair each table with its own type. The host fills a cast or a stream
 * first, and the callbacks then read or change that same data in place. Registry calls work the
 * other way, piling up entries for the host to look at afterwards.
 */
#include "host/lib/host_objects.h"

#include <algorithm>
#include <cstring>

#include "platform/dib/dib.h"

namespace host {
namespace {

// ---- streams -----------------------------------------------------------------------------

uint32_t MERVO_CALL MemoryRead(MervoStream* self, void* data, uint32_t size) {
  MemoryStream& s = *static_cast<MemoryStream*>(self);
  // A short read marks the end: with 10 bytes held and read_position at 8, a request for 4 gives
  // 2, and the next gives 0.
  const size_t n = std::min<size_t>(size, s.bytes.size() - s.read_position);
  // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
  if (n) std::memcpy(data, s.bytes.data() + s.read_position, n);
  s.read_position += n;
  return uint32_t(n);
}

uint32_t MERVO_CALL MemoryWrite(MervoStream* self, const void* data, uint32_t size) {
  MemoryStream& s = *static_cast<MemoryStream*>(self);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // Appending leaves read_position alone, so bytes written after a read are still ahead of the
  // reader. The insert may move the storage.
  s.bytes.insert(s.bytes.end(), bytes, bytes + size);
  return size;
}

uint32_t MERVO_CALL CountingRead(MervoStream*, void*, uint32_t) {
  return 0;
}

uint32_t MERVO_CALL CountingWrite(MervoStream* self, const void*, uint32_t size) {
  // Reports the full size as written, so a caller sees the same result as from a memory stream
  // while only the total is kept.
  static_cast<CountingStream*>(self)->count += size;
  return size;
}

// These tables are filled by position, so the functions must stay in the order of the protocol
// struct's fields.
const MervoStreamVtbl kMemoryStreamVtbl = {MemoryRead, MemoryWrite};
const MervoStreamVtbl kCountingStreamVtbl = {CountingRead, CountingWrite};

// ---- members -----------------------------------------------------------------------------

const char* MERVO_CALL MemberGetName(MervoMember* self) {
  // The pointer is into the member's own string: it lasts until the name is changed or the member
  // is destroyed.
  return static_cast<HostMember*>(self)->name.c_str();
}

MervoResult MERVO_CALL MemberSetName(MervoMember* self, const char* name) {
  if (!name) return MERVO_E_INVALID_ARG;
  static_cast<HostMember*>(self)->name = name;
  return MERVO_S_OK;
}

MervoResult MERVO_CALL MemberGetPicture(MervoMember* self, const uint8_t** dib, uint32_t* size) {
  HostMember& member = *static_cast<HostMember*>(self);
  if (!dib || !size) return MERVO_E_INVALID_ARG;
  // Having no picture is not an error. The outputs stay untouched and nothing is counted, so no
  // release is due.
  if (member.dib.empty()) return MERVO_S_FALSE;
  *dib = member.dib.data();
  *size = uint32_t(member.dib.size());
  // The caller gets a pointer into `dib`, not a copy; each MERVO_S_OK is to be matched by one
  // release.
  ++member.pictures_out;
  return MERVO_S_OK;
}

void MERVO_CALL MemberReleasePicture(MervoMember* self, const uint8_t*) {
  --static_cast<HostMember*>(self)->pictures_out;
}

const MervoMemberVtbl kMemberVtbl = {MemberGetName, MemberSetName, MemberGetPicture,
                                     MemberReleasePicture};

// ---- the cast ----------------------------------------------------------------------------

HostCast& CastOf(MervoMovie* self) {
  return *static_cast<HostCast*>(self);
}

int32_t MERVO_CALL CastHasLib(MervoMovie* self, int32_t number) {
  // The lower bound is tested first, so a negative number never reaches the cast to size_t, where
  // it would become huge.
  return number >= 1 && size_t(number) <= CastOf(self).libraries.size() ? 1 : 0;
}

int32_t MERVO_CALL CastLibByName(MervoMovie* self, const char* name, int32_t* number) {
  if (!name || !number) return 0;
  const auto& libraries = CastOf(self).libraries;
  for (size_t i = 0; i < libraries.size(); ++i) {
    if (libraries[i].name == name) {
      *number = int32_t(i + 1);
      return 1;
    }
  }
  return 0;
}

// Searches libraries in order and members by ascending number, so the first of several equal names
// wins. The cast keeps ownership of the result.
MervoMember* MERVO_CALL CastMemberByName(MervoMovie* self, const char* name) {
  if (!name) return nullptr;
  for (auto& library : CastOf(self).libraries) {
    for (auto& [number, member] : library.members) {
      if (member->name == name) return member.get();
    }
  }
  return nullptr;
}

MervoMember* MERVO_CALL CastMemberByNumber(MervoMovie* self, int32_t cast_lib, int32_t number) {
  // Besides refusing unknown libraries, this makes the index below valid: library 1 is element 0.
  if (!CastHasLib(self, cast_lib)) return nullptr;
  auto& members = CastOf(self).libraries[size_t(cast_lib - 1)].members;
  const auto found = members.find(number);
  return found == members.end() ? nullptr : found->second.get();
}

const MervoMovieVtbl kCastVtbl = {CastHasLib, CastLibByName, CastMemberByName, CastMemberByNumber};

// ---- registry ----------------------------------------------------------------------------

MervoResult Add(MervoRegistry* self, const MervoGUID* id, const char* key, RegistryEntry entry) {
  if (!id || !key) return MERVO_E_INVALID_ARG;
  entry.key = key;
  static_cast<RegistryCollector*>(self)->entries.emplace_back(*id, std::move(entry));
  return MERVO_S_OK;
}

MervoResult MERVO_CALL RegistrySetString(MervoRegistry* self, const MervoGUID* id, const char* key,
                                         const char* value) {
  RegistryEntry entry;
  entry.type = RegistryEntry::Type::String;
  // A null value is recorded as an empty string, and the two can't be told apart later.
  entry.text = value ? value : "";
  return Add(self, id, key, std::move(entry));
}

MervoResult MERVO_CALL RegistrySetInteger(MervoRegistry* self, const MervoGUID* id, const char* key,
                                          int32_t value) {
  RegistryEntry entry;
  entry.type = RegistryEntry::Type::Integer;
  entry.integer = value;
  return Add(self, id, key, std::move(entry));
}

MervoResult MERVO_CALL RegistrySetBoolean(MervoRegistry* self, const MervoGUID* id, const char* key,
                                          int32_t value) {
  RegistryEntry entry;
  entry.type = RegistryEntry::Type::Boolean;
  // Any nonzero value is stored as 1, in the same field integers use; `type` tells them apart.
  entry.integer = value ? 1 : 0;
  return Add(self, id, key, std::move(entry));
}

MervoResult MERVO_CALL RegistrySetBytes(MervoRegistry* self, const MervoGUID* id, const char* key,
                                        const uint8_t* data, uint32_t size) {
  // Null data is accepted with size 0 and gives an entry with no bytes.
  if (!data && size) return MERVO_E_INVALID_ARG;
  RegistryEntry entry;
  entry.type = RegistryEntry::Type::Bytes;
  entry.bytes.assign(data, data + size);
  return Add(self, id, key, std::move(entry));
}

const MervoRegistryVtbl kRegistryVtbl = {RegistrySetString, RegistrySetInteger, RegistrySetBoolean,
                                         RegistrySetBytes};

}  // namespace

MemoryStream::MemoryStream() : MervoStream{&kMemoryStreamVtbl} {}
MemoryStream::MemoryStream(std::vector<uint8_t> contents)
    : MervoStream{&kMemoryStreamVtbl}, bytes(std::move(contents)) {}

CountingStream::CountingStream() : MervoStream{&kCountingStreamVtbl} {}

HostMember::HostMember(std::string member_name)
    : MervoMember{&kMemberVtbl}, name(std::move(member_name)) {}

void HostMember::SetPicture(const Picture& picture) {
  // Replaces the old buffer, so pointers handed out by MemberGetPicture must no longer be in use.
  dib = dib::EncodePackedDIB32(picture.pixels.data(), picture.width, picture.height);
}

HostCast::HostCast() : MervoMovie{&kCastVtbl} {}

int32_t HostCast::AddLibrary(const std::string& name) {
  libraries.push_back(Library{name, {}});
  // The size after the push is the new library's number, counted from 1.
  return int32_t(libraries.size());
}

HostMember& HostCast::AddMember(int32_t library, int32_t number, const std::string& name) {
  // A library number that was never added makes at() throw std::out_of_range; 0 wraps to a huge
  // index and is caught too.
  auto& slot = libraries.at(size_t(library - 1)).members[number];
  // An existing member with this number is destroyed here, along with any reference to it. Other
  // members keep their addresses, since each is allocated separately.
  slot = std::make_unique<HostMember>(name);
  return *slot;
}

RegistryCollector::RegistryCollector() : MervoRegistry{&kRegistryVtbl} {}

}  // namespace host
