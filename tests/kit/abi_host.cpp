/*
 * Plays the host side of the plug-in interface in tests: it loads a library, looks up its entry
 * points and supplies in-memory streams, members, movies, registries and form hosts. Each host
 * object derives from a C struct whose first field points to a static table of functions. A call
 * through that table casts the struct pointer back to the C++ object and works on its plain data,
 * which a test can set up or inspect. Members handed out as raw pointers stay owned by their
 * movie.
 */
#include "tests/kit/abi_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/dib/dib.h"
#include "platform/kit/classes.h"

namespace abihost {
namespace {

// The unchecked downcast relies on kMemoryStream being installed by the MemoryStream constructors
// alone.
MemoryStream& AsMemory(MervoStream* s) {
  return *static_cast<MemoryStream*>(s);
}

uint32_t MERVO_CALL MemoryRead(MervoStream* self, void* data, uint32_t size) {
  MemoryStream& s = AsMemory(self);
  // Reading stops at the smaller of the stored size and limit: with 10 bytes, limit 6 and position
  // 4, a request for 5 yields 2.
  const size_t available = std::min(s.bytes.size(), s.limit) - std::min(s.position, s.bytes.size());
  const size_t n = std::min<size_t>(size, available);
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (n) std::memcpy(data, s.bytes.data() + s.position, n);
  s.position += n;
  return uint32_t(n);
}

uint32_t MERVO_CALL MemoryWrite(MervoStream* self, const void* data, uint32_t size) {
  MemoryStream& s = AsMemory(self);
  // Writes append at the end, whatever the read position. With limit 10 and 8 bytes held, a write
  // of 5 stores 2 and returns 2.
  const size_t n = std::min<size_t>(size, s.limit - std::min(s.limit, s.bytes.size()));
  const uint8_t* p = static_cast<const uint8_t*>(data);
  s.bytes.insert(s.bytes.end(), p, p + n);
  return uint32_t(n);
}

const MervoStreamVtbl kMemoryStream = {MemoryRead, MemoryWrite};

uint32_t MERVO_CALL CountingRead(MervoStream*, void*, uint32_t) {
  return 0;
}
// Keeps just a running total and reports the full size as taken, so the writer sees no short
// write.
uint32_t MERVO_CALL CountingWrite(MervoStream* self, const void*, uint32_t size) {
  static_cast<CountingStream*>(self)->count += size;
  return size;
}

const MervoStreamVtbl kCountingStream = {CountingRead, CountingWrite};

Member& AsMember(MervoMember* m) {
  return *static_cast<Member*>(m);
}

// The lambdas fill the table by position, so their order must follow the fields of
// MervoMemberVtbl.
const MervoMemberVtbl kMember = {
    [](MervoMember* self) -> const char* { return AsMember(self).name.c_str(); },
    [](MervoMember* self, const char* name) -> MervoResult {
      AsMember(self).name = name;
      return MERVO_S_OK;
    },
    [](MervoMember* self, const uint8_t** dib, uint32_t* size) -> MervoResult {
      Member& m = AsMember(self);
      // Without a picture no lease is counted and both outputs stay untouched, so the caller has
      // nothing to give back.
      if (m.dib.empty()) return MERVO_S_FALSE;
      // The lease points straight into the member's own buffer, so dib must not change while
      // leases is above 0. The release function counts down without looking at the pointer it
      // gets.
      ++m.leases;
      *dib = m.dib.data();
      *size = uint32_t(m.dib.size());
      return MERVO_S_OK;
    },
    [](MervoMember* self, const uint8_t*) { --AsMember(self).leases; }};

Movie& AsMovie(MervoMovie* m) {
  return *static_cast<Movie*>(m);
}

const MervoMovieVtbl kMovie = {[](MervoMovie* self, int32_t number) -> int32_t {
                                 // Cast libraries are numbered from 1; without the first test, 0
                                 // would pass the size check.
                                 return number >= 1 &&
                                        size_t(number) <= AsMovie(self).cast_libs.size();
                               },
                               [](MervoMovie* self, const char* name, int32_t* number) -> int32_t {
                                 const auto& libs = AsMovie(self).cast_libs;
                                 const auto found = std::find(libs.begin(), libs.end(), name);
                                 if (found == libs.end()) return 0;
                                 *number = int32_t(found - libs.begin()) + 1;
                                 return 1;
                               },
                               [](MervoMovie* self, const char* name) -> MervoMember* {
                                 // Names may repeat across members; the first match in iteration
                                 // order wins.
                                 for (auto& [key, member] : AsMovie(self).members) {
                                   if (member->name == name) return member.get();
                                 }
                                 return nullptr;
                               },
                               [](MervoMovie* self, int32_t lib, int32_t number) -> MervoMember* {
                                 auto& members = AsMovie(self).members;
                                 const auto found = members.find({lib, number});
                                 return found == members.end() ? nullptr : found->second.get();
                               }};

// Creates the entry on first use and reuses it afterwards. The kind tells which field was set
// last: 's' text, 'i' and 'b' number, 'x' bytes.
Registry::Value& Entry(MervoRegistry* self, const MervoGUID* id, const char* key, char kind) {
  Registry::Value& v = static_cast<Registry*>(self)->entries[ToString(*id)][key];
  v.kind = kind;
  return v;
}

const MervoRegistryVtbl kRegistry = {
    [](MervoRegistry* self, const MervoGUID* id, const char* key,
       const char* value) -> MervoResult {
      Entry(self, id, key, 's').text = value;
      return MERVO_S_OK;
    },
    [](MervoRegistry* self, const MervoGUID* id, const char* key, int32_t value) -> MervoResult {
      Entry(self, id, key, 'i').number = value;
      return MERVO_S_OK;
    },
    [](MervoRegistry* self, const MervoGUID* id, const char* key, int32_t value) -> MervoResult {
      Entry(self, id, key, 'b').number = value;
      return MERVO_S_OK;
    },
    [](MervoRegistry* self, const MervoGUID* id, const char* key, const uint8_t* data,
       uint32_t size) -> MervoResult {
      Entry(self, id, key, 'x').bytes.assign(data, data + size);
      return MERVO_S_OK;
    }};

FormHost& AsFormHost(MervoFormHost* h) {
  return *static_cast<FormHost*>(h);
}

const MervoFormHostVtbl kFormHost = {
    [](MervoFormHost* self, MervoForm* form) -> int32_t {
      FormHost& host = AsFormHost(self);
      ++host.shown;
      // The body callback stands in for the user: the form is activated before it runs, and the
      // modal result is read after it so that it reflects what body did. Without a body, the
      // result is whatever activation left.
      form->vtbl->activate(form);
      if (host.body) host.body(form);
      MervoFormInfo info{};
      form->vtbl->get_info(form, &info);
      return info.modal_result;
    },
    [](MervoFormHost* self, MervoForm*, const char* text) {
      AsFormHost(self).messages.push_back(text);
    },
    [](MervoFormHost*, MervoForm*, MervoColor*) -> int32_t { return 0; }};

// The cast to Fn is unchecked, so the name and the function type must belong together.
template <class Fn>
Fn Resolve(void* handle, const char* name) {
  void* symbol = dlsym(handle, name);
  if (!symbol) throw std::runtime_error(std::string("No entry point ") + name);
  return reinterpret_cast<Fn>(symbol);
}

}  // namespace

// This text is also the outer key of Registry::entries, so a lookup there must use the same
// spelling.
std::string ToString(const MervoGUID& g) {
  TGUID t{g.data1, g.data2, g.data3, {}};
  std::memcpy(t.data4, g.data4, 8);
  return GUIDToString(t);
}

MervoGUID GUID(const char* text) {
  TGUID t{};
  if (!ParseGUID(text, t)) throw std::invalid_argument(text);
  MervoGUID g{t.data1, t.data2, t.data3, {}};
  std::memcpy(g.data4, t.data4, 8);
  return g;
}

// RTLD_NOW binds every undefined function at load, so a missing one fails here and not at its
// first call. RTLD_LOCAL keeps the library's symbols out of the lookups of libraries loaded later.
Library::Library(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) throw std::runtime_error("Cannot load " + path + ": " + dlerror());
  GetClassForm = Resolve<MervoDllGetClassFormFn>(handle_, "DllGetClassForm");
  CanUnloadNow = Resolve<MervoDllCanUnloadNowFn>(handle_, "DllCanUnloadNow");
  GetClassObject = Resolve<MervoDllGetClassObjectFn>(handle_, "DllGetClassObject");
  GetInterface = Resolve<MervoDllGetInterfaceFn>(handle_, "DllGetInterface");
  GetClassInfo = Resolve<MervoDllGetClassInfoFn>(handle_, "DllGetClassInfo");
}

// Function pointers taken from the library must not be called once this has run.
Library::~Library() {
  dlclose(handle_);
}

// Unlike Resolve, this reports a missing symbol as null and does not throw.
void* Library::Symbol(const char* name) const {
  return dlsym(handle_, name);
}

std::vector<MervoClassInfo> Library::Classes() const {
  std::vector<MervoClassInfo> classes;
  MervoClassInfo info{};
  // Any result but MERVO_S_OK ends the list, so a failure looks the same as the end of the table.
  for (uint32_t i = 0; GetClassInfo(i, &info) == MERVO_S_OK; ++i) classes.push_back(info);
  return classes;
}

MemoryStream::MemoryStream() : MervoStream{&kMemoryStream} {}
MemoryStream::MemoryStream(std::vector<uint8_t> b)
    : MervoStream{&kMemoryStream}, bytes(std::move(b)) {}
CountingStream::CountingStream() : MervoStream{&kCountingStream} {}
Member::Member() : MervoMember{&kMember} {}
Movie::Movie() : MervoMovie{&kMovie} {}
Registry::Registry() : MervoRegistry{&kRegistry} {}
FormHost::FormHost() : MervoFormHost{&kFormHost} {}

// Using a lib and number pair again destroys the member stored there, and pointers to it dangle.
Member& Movie::AddBitmap(int32_t lib, int32_t number, const std::string& name,
                         const testhost::Picture& picture) {
  auto member = std::make_unique<Member>();
  member->name = name;
  member->dib = dib::EncodePackedDIB32(picture.pixels.data(), picture.width, picture.height);
  // The reference is taken before the move, which leaves the unique_ptr null; the object itself
  // stays where it is.
  Member& m = *member;
  members[{lib, number}] = std::move(member);
  return m;
}

}  // namespace abihost
