/*
 * Plays the host to an effect library: it calls the library's entry points, hands it streams,
 * members, a movie and a registry held in memory, and prints the answers as text, with checksums
 * in place of pixels and raw bytes. TSession::Run learns the classes, then their symbols, then
 * their fields, and the scenarios look up what those steps gathered, so the order matters. Each
 * scenario sets up an asset, passes its settings through a stream and plays the transition of the
 * asset read back. A failure sets failed_, which decides the exit code.
 */
#include "windows/scenario_runner.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "windows/scenarios.h"

namespace {

using namespace scenarios;

// ---- Checksums and text --------------------------------------------------------------------

// FNV-1a, 32 bits, continued over several blocks.
struct TFnv {
  uint32_t Value = 2166136261u;
  // Value carries over between calls, so adding two blocks in turn gives the same sum as adding
  // them joined; RunTransition relies on this to cover a whole run.
  void Add(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) Value = (Value ^ data[i]) * 16777619u;
  }
};

uint32_t Fnv(const uint8_t* data, size_t size) {
  TFnv fnv;
  fnv.Add(data, size);
  return fnv.Value;
}

std::string GuidText(const MervoGUID& id) {
  // The text takes 38 characters: 32 hex digits, 4 hyphens and 2 braces. With the closing zero
  // that is 39, which fits.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                unsigned(id.data1), unsigned(id.data2), unsigned(id.data3), id.data4[0],
                id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6],
                id.data4[7]);
  return text;
}

bool SameGuid(const MervoGUID& a, const MervoGUID& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

const char* ClassKindText(int32_t kind) {
  switch (kind) {
    case MERVO_CLASS_ASSET:
      return "asset";
    case MERVO_CLASS_TRANSITION:
      return "transition";
    case MERVO_CLASS_REGISTER:
      return "register";
  }
  return "unknown";
}

const char* FieldTypeText(int32_t type) {
  // A name's position is the type's number, so the list and the bound of 4 below must change
  // together.
  static const char* const names[] = {"integer", "string", "boolean", "colour"};
  return type >= 0 && type < 4 ? names[type] : "unknown";
}

// ---- The host's objects ---------------------------------------------------------------------

uint32_t MERVO_CALL FixedClock(void*) {
  // Connect passes this to the library as its clock. One constant time keeps whatever the library
  // derives from it the same in each session, so checksums can be compared.
  return kFixedClock;
}

// A stream over a byte vector. Writes append to Bytes and leave Position alone; reads start at
// Position and move it on.
struct TMemoryStream : MervoStream {
  TMemoryStream();
  std::vector<uint8_t> Bytes;
  size_t Position = 0;
};

uint32_t MERVO_CALL StreamRead(MervoStream* self, void* data, uint32_t size) {
  TMemoryStream& s = *static_cast<TMemoryStream*>(self);
  // A read moves Position by at most what is left, so this difference cannot wrap. With 10 bytes
  // held and Position at 8, a request for 4 copies and returns 2, and the next returns 0.
  const size_t left = s.Bytes.size() - s.Position;
  const uint32_t n = size < left ? size : uint32_t(left);
  // An empty vector may give a null data pointer, which memcpy must not get even for zero bytes.
  if (n) std::memcpy(data, s.Bytes.data() + s.Position, n);
  s.Position += n;
  return n;
}

uint32_t MERVO_CALL StreamWrite(MervoStream* self, const void* data, uint32_t size) {
  TMemoryStream& s = *static_cast<TMemoryStream*>(self);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  s.Bytes.insert(s.Bytes.end(), bytes, bytes + size);
  return size;
}

// The table comes after the callbacks, which need the complete struct for their casts, and before
// the constructor, which stores its address. The other host objects below are laid out the same
// way.
const MervoStreamVtbl kStreamVtbl = {StreamRead, StreamWrite};
TMemoryStream::TMemoryStream() : MervoStream{&kStreamVtbl} {}

struct THostMember : MervoMember {
  explicit THostMember(std::string name);
  std::string Name;
  std::vector<uint8_t> Dib;  // empty: not a bitmap member
};

const char* MERVO_CALL MemberGetName(MervoMember* self) {
  return static_cast<THostMember*>(self)->Name.c_str();
}

// The text is copied, so the caller's buffer need not outlive the call. A pointer got earlier from
// MemberGetName may no longer be valid afterwards.
MervoResult MERVO_CALL MemberSetName(MervoMember* self, const char* name) {
  if (!name) return MERVO_E_INVALID_ARG;
  static_cast<THostMember*>(self)->Name = name;
  return MERVO_S_OK;
}

MervoResult MERVO_CALL MemberGetPicture(MervoMember* self, const uint8_t** dib, uint32_t* size) {
  const THostMember& m = *static_cast<THostMember*>(self);
  // The answer for a member without a picture; dib and size stay untouched. Otherwise the caller
  // borrows the vector's own bytes, valid as long as Dib does not change.
  if (m.Dib.empty()) return MERVO_S_FALSE;
  *dib = m.Dib.data();
  *size = uint32_t(m.Dib.size());
  return MERVO_S_OK;
}

// MemberGetPicture lends a pointer and copies nothing, so there is nothing to free.
void MERVO_CALL MemberReleasePicture(MervoMember*, const uint8_t*) {}

const MervoMemberVtbl kMemberVtbl = {MemberGetName, MemberSetName, MemberGetPicture,
                                     MemberReleasePicture};
THostMember::THostMember(std::string name) : MervoMember{&kMemberVtbl}, Name(std::move(name)) {}

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  // Low byte first, whatever the machine's byte order: 3780 is 0x0EC4, so as four bytes it goes
  // out as C4 0E 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The cast picture as a packed DIB: a BITMAPINFOHEADER and bottom-up 32-bit rows whose fourth
// byte is the alpha.
std::vector<uint8_t> CastPictureDib() {
  std::vector<uint8_t> dib;
  // The header fields must add up to the 40 bytes stated here: nine of 4 bytes and two of 2.
  PutLE(dib, 40, 4);                                   // biSize
  PutLE(dib, uint32_t(kCastSize), 4);                  // biWidth
  PutLE(dib, uint32_t(kCastSize), 4);                  // biHeight: bottom-up
  PutLE(dib, 1, 2);                                    // biPlanes
  PutLE(dib, 32, 2);                                   // biBitCount
  PutLE(dib, 0, 4);                                    // biCompression: BI_RGB
  PutLE(dib, uint32_t(kCastSize * kCastSize * 4), 4);  // biSizeImage
  PutLE(dib, 3780, 4);                                 // 96 dpi, in pixels per metre
  PutLE(dib, 3780, 4);
  PutLE(dib, 0, 4);  // biClrUsed
  PutLE(dib, 0, 4);  // biClrImportant
  // A positive biHeight means the last row comes first. At 32 bits a pixel each row is already a
  // multiple of 4 bytes, so it needs no padding, and no colour table stands between header and
  // pixels.
  for (int32_t y = kCastSize - 1; y >= 0; --y) {
    for (int32_t x = 0; x < kCastSize; ++x) PutLE(dib, CastPixel(x, y), 4);
  }
  return dib;
}

// The movie: cast library 1 holds the cast picture as member 1.
struct THostMovie : MervoMovie {
  THostMovie();
  THostMember Cast{kCastMemberName};
};

int32_t MERVO_CALL MovieHasCastLib(MervoMovie*, int32_t number) {
  return number == kCastLib;
}

int32_t MERVO_CALL MovieCastLibByName(MervoMovie*, const char* name, int32_t* number) {
  if (!name || std::strcmp(name, kCastLibName) != 0) return 0;
  *number = kCastLib;
  return 1;
}

MervoMember* MERVO_CALL MovieMemberByName(MervoMovie* self, const char* name) {
  THostMember& cast = static_cast<THostMovie*>(self)->Cast;
  // The result points into the movie, so the movie has to outlive whatever holds on to it.
  return name && cast.Name == name ? &cast : nullptr;
}

MervoMember* MERVO_CALL MovieMemberByNumber(MervoMovie* self, int32_t cast_lib, int32_t member) {
  THostMember& cast = static_cast<THostMovie*>(self)->Cast;
  return cast_lib == kCastLib && member == kCastMemberNumber ? &cast : nullptr;
}

const MervoMovieVtbl kMovieVtbl = {MovieHasCastLib, MovieCastLibByName, MovieMemberByName,
                                   MovieMemberByNumber};
THostMovie::THostMovie() : MervoMovie{&kMovieVtbl} {
  Cast.Dib = CastPictureDib();
}

// Prints every registry entry and remembers each asset class's symbol.
struct TPrintingRegistry : MervoRegistry {
  TPrintingRegistry(FILE* out);
  FILE* Out;
  std::map<std::string, MervoGUID> ClassOfSymbol;
};

MervoResult MERVO_CALL RegistrySetString(MervoRegistry* self, const MervoGUID* id, const char* key,
                                         const char* value) {
  TPrintingRegistry& r = *static_cast<TPrintingRegistry*>(self);
  std::fprintf(r.Out, "registry %s %s = \"%s\"\n", GuidText(*id).c_str(), key, value);
  // Publish uses this map to give the asset classes their symbols. A symbol published twice keeps
  // the id of the later call.
  if (std::strcmp(key, "symbolString") == 0) r.ClassOfSymbol[value] = *id;
  return MERVO_S_OK;
}

MervoResult MERVO_CALL RegistrySetInteger(MervoRegistry* self, const MervoGUID* id, const char* key,
                                          int32_t value) {
  TPrintingRegistry& r = *static_cast<TPrintingRegistry*>(self);
  std::fprintf(r.Out, "registry %s %s = %d\n", GuidText(*id).c_str(), key, int(value));
  return MERVO_S_OK;
}

MervoResult MERVO_CALL RegistrySetBoolean(MervoRegistry* self, const MervoGUID* id, const char* key,
                                          int32_t value) {
  TPrintingRegistry& r = *static_cast<TPrintingRegistry*>(self);
  std::fprintf(r.Out, "registry %s %s = %s\n", GuidText(*id).c_str(), key,
               value ? "true" : "false");
  return MERVO_S_OK;
}

MervoResult MERVO_CALL RegistrySetBytes(MervoRegistry* self, const MervoGUID* id, const char* key,
                                        const uint8_t* data, uint32_t size) {
  TPrintingRegistry& r = *static_cast<TPrintingRegistry*>(self);
  std::fprintf(r.Out, "registry %s %s = %u bytes, fnv %08X\n", GuidText(*id).c_str(), key,
               unsigned(size), unsigned(Fnv(data, size)));
  return MERVO_S_OK;
}

const MervoRegistryVtbl kRegistryVtbl = {RegistrySetString, RegistrySetInteger, RegistrySetBoolean,
                                         RegistrySetBytes};
TPrintingRegistry::TPrintingRegistry(FILE* out) : MervoRegistry{&kRegistryVtbl}, Out(out) {}

// A 32-bit surface with its own pixels.
struct TPicture {
  TPicture(int32_t width, int32_t height)
      : Pixels(size_t(width) * size_t(height) * 4),
        Surface{Pixels.data(), width, height, width * 4} {}
  // Pixels must stay declared ahead of Surface: members are built in order of declaration, and
  // Surface takes Pixels.data().
  std::vector<uint8_t> Pixels;
  MervoSurface Surface;
  template <class F>
  void Fill(F pixel) {
    for (int32_t y = 0; y < Surface.height; ++y) {
      for (int32_t x = 0; x < Surface.width; ++x) {
        // The lowest byte of the value is stored first: 0x11223344 becomes 44 33 22 11 in memory
        // on a machine of either byte order.
        const uint32_t p = pixel(x, y);
        uint8_t* at = Pixels.data() + size_t(y) * Surface.stride + size_t(x) * 4;
        for (int i = 0; i < 4; ++i) at[i] = uint8_t(p >> (8 * i));
      }
    }
  }
};

// ---- The session ------------------------------------------------------------------------------

struct TField {
  MervoFieldInfo Info;
  // Copies of the caption texts. A caption's index is the field value it names, which is how
  // RunScenarios uses the lists of Mode and Direction.
  std::vector<std::string> Captions;
};

struct TAssetClass {
  std::string Symbol;
  MervoGUID Id;
  std::vector<TField> Fields;
  // Gives nullptr for a name the class did not publish. The result points into Fields, so it holds
  // only until a field is added.
  const TField* Find(const char* name) const {
    for (const TField& f : Fields) {
      if (std::strcmp(f.Info.name, name) == 0) return &f;
    }
    return nullptr;
  }
};

// An asset object, released at the end of its scope.
struct TAssetHandle {
  MervoAsset* Asset = nullptr;
  // NewAsset gives the library a pointer to this member, so it must stay in place while the asset
  // lives. The destructor's body releases the asset before Member is destroyed. A copied handle
  // would release the same asset twice, hence no copying.
  THostMember Member{""};
  TAssetHandle() = default;
  TAssetHandle(const TAssetHandle&) = delete;
  TAssetHandle& operator=(const TAssetHandle&) = delete;
  ~TAssetHandle() {
    if (Asset) Asset->vtbl->release(Asset);
  }
};

class TSession {
 public:
  TSession(const TMervoEntryPoints& entry, const TScenarioOptions& options, FILE* out)
      : entry_(entry), options_(options), out_(out), registry_(out) {}

  int Run() {
    // A failure in one of these three ends the session, as the later steps build on what they
    // gather. A class that fails in DescribeAsset does not keep the others from being described or
    // the scenarios from running.
    if (!Connect() || !ListClasses() || !Publish()) return 1;
    for (TAssetClass& cls : assets_) DescribeAsset(cls);
    RunScenarios();
    // Asked last, when the assets, registrar and transitions made above have been released.
    const MervoResult unload = entry_.CanUnloadNow();
    std::fprintf(out_, "can unload: %s\n", unload == MERVO_S_OK ? "yes" : "no");
    if (unload != MERVO_S_OK) failed_ = true;
    std::fprintf(out_, "result: %s\n", failed_ ? "FAILED" : "ok");
    return failed_ ? 1 : 0;
  }

 private:
  // Prints a failed call and remembers that the session failed.
  bool Check(MervoResult result, const char* what, const char* error_text = nullptr) {
    if (MERVO_SUCCEEDED(result)) return true;
    std::fprintf(out_, "error: %s: %s%s%s\n", what, mervo_result_text(result),
                 error_text ? ": " : "", error_text ? error_text : "");
    failed_ = true;
    return false;
  }
  // Returns false so that a caller can report and leave in one statement. A caller that ignores
  // the result goes on, with the failure remembered.
  bool Fail(const std::string& what) {
    std::fprintf(out_, "error: %s\n", what.c_str());
    failed_ = true;
    return false;
  }

  bool Connect() {
    MervoHostServices services{};
    services.struct_size = sizeof services;
    services.protocol_version = MERVO_PROTOCOL_VERSION;
    services.clock = FixedClock;
    // The answer in library_ serves the later steps: ListClasses checks class_count, and Publish
    // asks for the registrar by library_id.
    if (!Check(entry_.GetInterface(&services, &library_), "DllGetInterface")) return false;
    std::fprintf(out_, "library: protocol %u, id %s, %u classes\n",
                 unsigned(library_.protocol_version), GuidText(library_.library_id).c_str(),
                 unsigned(library_.class_count));
    return true;
  }

  bool ListClasses() {
    uint32_t index = 0;
    // Asks for index 0, 1, 2 and so on until MERVO_E_NOT_FOUND, so index ends as the number of
    // entries: a table of 3 leaves it at 3, to be compared with class_count.
    for (;; ++index) {
      MervoClassInfo info{};
      const MervoResult r = entry_.GetClassInfo(index, &info);
      if (r == MERVO_E_NOT_FOUND) break;
      if (!Check(r, "DllGetClassInfo")) return false;
      std::fprintf(out_, "class %u: %s %s %s, flags %u\n", unsigned(index + 1),
                   GuidText(info.class_id).c_str(), ClassKindText(info.kind), info.name,
                   unsigned(info.flags));
      // The symbol stays empty until Publish fills it in. Nothing is added to assets_ after this
      // loop, so pointers from AssetClassOf stay valid.
      if (info.kind == MERVO_CLASS_ASSET) assets_.push_back({"", info.class_id, {}});
    }
    if (index != library_.class_count)
      return Fail("the class table does not hold class_count entries");
    return true;
  }

  bool Publish() {
    void* object = nullptr;
    if (!Check(entry_.GetClassObject(&library_.library_id, nullptr, &object), "registrar")) {
      return false;
    }
    MervoRegistrar* registrar = static_cast<MervoRegistrar*>(object);
    // The result comes first, then the error text, which is asked of the registrar itself, and
    // only then the release, which also runs after a failure.
    const MervoResult r = registrar->vtbl->publish(registrar, &registry_);
    const bool ok = Check(r, "publish", registrar->vtbl->error_text(registrar));
    registrar->vtbl->release(registrar);
    for (TAssetClass& cls : assets_) {
      // The registry knows classes by symbol and assets_ by id, so the two are joined on the id.
      // Were one id to have several symbols, the last in the map's sorted order would win. A class
      // left without a symbol is reported, but does not change what Publish returns.
      for (const auto& [symbol, id] : registry_.ClassOfSymbol) {
        if (SameGuid(id, cls.Id)) cls.Symbol = symbol;
      }
      if (cls.Symbol.empty()) Fail("an asset class published no symbol: " + GuidText(cls.Id));
    }
    return ok;
  }

  // The published fields, a settings round trip with the defaults, the thumbnail.
  void DescribeAsset(TAssetClass& cls) {
    // The fields stored here are what RunScenarios later checks modes and directions against. If a
    // call fails halfway, those read so far stay in cls.
    for (uint32_t index = 0;; ++index) {
      TField field{};
      const MervoResult r = entry_.GetClassForm(&cls.Id, index, &field.Info);
      if (r == MERVO_E_NOT_FOUND) break;
      if (!Check(r, "DllGetClassForm")) return;
      std::string captions;
      for (uint32_t i = 0; i < field.Info.caption_count; ++i) {
        field.Captions.push_back(field.Info.captions[i]);
        // Two captions give " [North|East]", for example; with none the string stays empty and
        // gets no brackets.
        captions += (i ? "|" : " [") + field.Captions.back();
      }
      if (!captions.empty()) captions += "]";
      std::fprintf(out_, "field %s.%s: %s %d..%d%s\n", cls.Symbol.c_str(), field.Info.name,
                   FieldTypeText(field.Info.type), int(field.Info.min), int(field.Info.max),
                   captions.c_str());
      cls.Fields.push_back(std::move(field));
    }

    TAssetHandle asset;
    if (!NewAsset(cls, asset)) return;
    // The member began with an empty name that only MemberSetName changes, so a name shown here
    // was set by the library.
    std::fprintf(out_, "asset %s: member named \"%s\"\n", cls.Symbol.c_str(),
                 asset.Member.Name.c_str());
    TAssetHandle copy;
    std::vector<uint8_t> bytes;
    if (!RoundTrip(cls, asset, copy, bytes)) return;
    std::fprintf(out_, "settings %s: %u bytes, fnv %08X\n", cls.Symbol.c_str(),
                 unsigned(bytes.size()), unsigned(Fnv(bytes.data(), bytes.size())));

    MervoGUID transition{};
    if (Check(asset.Asset->vtbl->get_transition_class(asset.Asset, &transition),
              "get_transition_class")) {
      std::fprintf(out_, "transition class %s: %s\n", cls.Symbol.c_str(),
                   GuidText(transition).c_str());
    }
    // The pixels start at zero, so parts the library leaves undrawn enter the checksum with a
    // fixed value.
    TPicture thumbnail(80, 60);
    const MervoRect rect{0, 0, 80, 60};
    if (Check(asset.Asset->vtbl->draw_thumbnail(asset.Asset, &thumbnail.Surface, &rect),
              "draw_thumbnail", asset.Asset->vtbl->error_text(asset.Asset))) {
      std::fprintf(out_, "thumbnail %s: fnv %08X\n", cls.Symbol.c_str(),
                   unsigned(Fnv(thumbnail.Pixels.data(), thumbnail.Pixels.size())));
    }
  }

  bool NewAsset(const TAssetClass& cls, TAssetHandle& handle) {
    MervoCreateParams params{};
    params.member = &handle.Member;
    void* object = nullptr;
    if (!Check(entry_.GetClassObject(&cls.Id, &params, &object), "create asset")) return false;
    // Stored before init, so that the handle releases the asset even when init fails. The handle
    // passed in must be empty: an asset already in it would be overwritten without a release.
    handle.Asset = static_cast<MervoAsset*>(object);
    return Check(handle.Asset->vtbl->init(handle.Asset), "init",
                 handle.Asset->vtbl->error_text(handle.Asset));
  }

  // Counts the settings, writes them, reads them into a new asset and writes that one again:
  // the size must be what was counted and both writes the same bytes.
  bool RoundTrip(const TAssetClass& cls, TAssetHandle& from, TAssetHandle& to,
                 std::vector<uint8_t>& bytes) {
    MervoAsset* a = from.Asset;
    uint32_t counted = 0;
    if (!Check(a->vtbl->settings_size(a, &counted), "settings_size", a->vtbl->error_text(a))) {
      return false;
    }
    TMemoryStream written;
    if (!Check(a->vtbl->write_settings(a, &written), "write_settings", a->vtbl->error_text(a))) {
      return false;
    }
    if (written.Bytes.size() != counted) {
      return Fail(cls.Symbol + ": settings_size " + std::to_string(counted) + " but " +
                  std::to_string(written.Bytes.size()) + " bytes written");
    }
    if (!NewAsset(cls, to)) return false;
    MervoAsset* b = to.Asset;
    TMemoryStream read;
    read.Bytes = written.Bytes;
    if (!Check(b->vtbl->read_settings(b, &read), "read_settings", b->vtbl->error_text(b))) {
      return false;
    }
    TMemoryStream again;
    if (!Check(b->vtbl->write_settings(b, &again), "write_settings", b->vtbl->error_text(b))) {
      return false;
    }
    // Unread bytes are reported without leaving, so the comparison below still runs and the method
    // may return true with the session already marked failed.
    if (read.Position != written.Bytes.size()) Fail(cls.Symbol + ": settings not read to the end");
    if (again.Bytes != written.Bytes)
      return Fail(cls.Symbol + ": settings changed in a round trip");
    bytes = written.Bytes;
    return true;
  }

  const TAssetClass* AssetClassOf(const char* symbol) const {
    for (const TAssetClass& cls : assets_) {
      if (cls.Symbol == symbol) return &cls;
    }
    return nullptr;
  }

  void RunScenarios() {
    std::set<std::string> missing;  // effects reported missing
    for (const TScenarioKind& kind : kKinds) {
      const TAssetClass* cls = AssetClassOf(kind.Effect);
      if (!cls) {
        // The insert succeeds only the first time, so an effect with several entries in kKinds is
        // reported once.
        if (missing.insert(kind.Effect).second) Fail(std::string("no asset class ") + kind.Effect);
        continue;
      }
      const TField* mode = cls->Find("Mode");
      // The number alone would still run if the library's modes changed places, so the caption at
      // that index must match too. The size test comes first to keep the lookup inside the list.
      if (!mode || kind.Mode >= int32_t(mode->Captions.size()) ||
          mode->Captions[size_t(kind.Mode)] != kind.Caption) {
        Fail(std::string(kind.Effect) + ": Mode " + std::to_string(kind.Mode) +
             " is not published as \"" + kind.Caption + "\"");
        continue;
      }
      const std::string name = std::string(kind.Effect) + "/" + kind.Caption;
      const TField* direction = kind.EveryDirection ? cls->Find("Direction") : nullptr;
      if (kind.EveryDirection && (!direction || direction->Captions.empty())) {
        Fail(name + ": no Direction captions");
        continue;
      }
      if (!direction) {
        // With -1, RunScenario leaves Direction as a new asset has it.
        RunScenario(*cls, kind, -1, name);
        continue;
      }
      for (size_t d = 0; d < direction->Captions.size(); ++d) {
        RunScenario(*cls, kind, int32_t(d), name + "/" + direction->Captions[d]);
      }
    }
  }

  bool SetInt(MervoAsset* asset, const char* field, int32_t value) {
    return Check(asset->vtbl->set_int_field(asset, field, value), field);
  }

  // Sets the kind, direction and cast member on a new asset, round-trips its settings and runs
  // the transition of the asset read back.
  void RunScenario(const TAssetClass& cls, const TScenarioKind& kind, int32_t direction,
                   const std::string& name) {
    if (options_.Only && !Selected(name)) return;
    TAssetHandle set;
    if (!NewAsset(cls, set) || !SetInt(set.Asset, "Mode", kind.Mode)) return;
    if (direction >= 0 && !SetInt(set.Asset, "Direction", direction)) return;
    // Only a class that publishes this field gets it. The name is the one THostMovie gives its
    // member, so MovieMemberByName can find it.
    if (cls.Find("CastMemberName") &&
        !Check(set.Asset->vtbl->set_string_field(set.Asset, "CastMemberName", kCastMemberName),
               "CastMemberName")) {
      return;
    }
    TAssetHandle asset;
    std::vector<uint8_t> bytes;
    if (!RoundTrip(cls, set, asset, bytes)) return;
    int32_t mode = -1;
    if (!Check(asset.Asset->vtbl->get_int_field(asset.Asset, "Mode", &mode), "Mode")) return;
    // RoundTrip compares bytes, which would agree even if the asset had stored another Mode, so
    // the value itself is checked here.
    if (mode != kind.Mode) {
      Fail(name + ": Mode read back as " + std::to_string(mode));
      return;
    }
    RunTransition(asset, name);
  }

  // --only NAME picks the scenario NAME and those under it ("MervoWind/Push" and its directions).
  bool Selected(const std::string& name) const {
    const std::string only = options_.Only;
    // The slash keeps out names that merely begin alike: "MervoWind/Push" picks
    // "MervoWind/Push/North" but would not pick "MervoWind/Pushed".
    return name == only || name.compare(0, only.size() + 1, only + "/") == 0;
  }

  void Dump(const std::string& name, int step, const TPicture& stage) {
    if (!options_.DumpDir) return;
    std::string file = std::string(options_.DumpDir) + "/";
    // Slashes and spaces become underscores, so that a scenario's name makes one flat file name:
    // step 3 of "MervoWind/Push/North - East" goes to MervoWind_Push_North_-_East_03.bgra. The
    // file holds the bare pixel bytes, without a header.
    for (char c : name) file += (c == '/' || c == ' ') ? '_' : c;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02d.bgra", step);
    file += suffix;
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
      std::fwrite(stage.Pixels.data(), 1, stage.Pixels.size(), f);
      std::fclose(f);
    } else {
      Fail("cannot write " + file);
    }
  }

  // Begin, a step at each elapsed time until the run is finished, end. The checksum covers the
  // stage after every step and the final stage.
  void RunTransition(TAssetHandle& asset, const std::string& name) {
    MervoGUID class_id{};
    if (!Check(asset.Asset->vtbl->get_transition_class(asset.Asset, &class_id), "transition")) {
      return;
    }
    // The transition gets the address of this movie, so it is released while the movie still
    // exists. That release is done by hand near the end: code added after the creation must not
    // return before it.
    THostMovie movie;
    MervoCreateParams params{};
    params.asset = asset.Asset;
    params.movie = &movie;
    void* object = nullptr;
    if (!Check(entry_.GetClassObject(&class_id, &params, &object), "create transition")) return;
    MervoTransition* t = static_cast<MervoTransition*>(object);

    TPicture stage(kStageWidth, kStageHeight);
    TPicture source(kStageWidth, kStageHeight);
    stage.Fill(OldPicturePixel);
    source.Fill(NewPicturePixel);
    const TPicture snapshot = stage;
    const MervoRect rect{0, 0, kStageWidth, kStageHeight};

    std::string error;
    TFnv fnv;
    int steps = 0;
    int32_t finished = 0;
    // From here on a failure is kept in error instead of returning, so that end and release still
    // run. A failed begin skips the steps.
    if (MERVO_FAILED(t->vtbl->begin(t, &snapshot.Surface, &rect))) {
      error = std::string("begin: ") + t->vtbl->error_text(t);
    }
    // Stops at the first error, once finished is set, or when elapsed passes kDuration. The stage
    // of a failing step is still added to the checksum, dumped and counted.
    for (int32_t elapsed = 0; error.empty() && !finished && elapsed <= kDuration;
         elapsed += kElapsedStep) {
      if (MERVO_FAILED(t->vtbl->step(t, &source.Surface, &stage.Surface, &rect, elapsed, kDuration,
                                     &finished))) {
        error = std::string("step: ") + t->vtbl->error_text(t);
      }
      fnv.Add(stage.Pixels.data(), stage.Pixels.size());
      // This checksum covers the one stage alone, while fnv runs on over all of them, so these
      // lines show at which step two runs part.
      if (options_.Steps) {
        std::fprintf(out_, "  step %d at %d: fnv %08X\n", steps, int(elapsed),
                     unsigned(Fnv(stage.Pixels.data(), stage.Pixels.size())));
      }
      Dump(name, steps, stage);
      ++steps;
    }
    // The call stands left of the &&, so it is made whatever error holds; its own failure is kept
    // only if none came before.
    if (MERVO_FAILED(t->vtbl->end(t, &source.Surface, &stage.Surface, &rect)) && error.empty()) {
      error = std::string("end: ") + t->vtbl->error_text(t);
    }
    fnv.Add(stage.Pixels.data(), stage.Pixels.size());
    Dump(name, 99, stage);
    if (error.empty() && stage.Pixels != source.Pixels)
      error = "end: the stage is not the new picture";
    t->vtbl->release(t);

    std::fprintf(out_, "scenario %s: fnv %08X, %d steps, %s%s%s\n", name.c_str(),
                 unsigned(fnv.Value), steps, finished ? "finished" : "not finished",
                 error.empty() ? "" : ", error: ", error.c_str());
    // A run that does not report itself finished within kDuration fails too, even without an
    // error.
    if (!error.empty() || !finished) failed_ = true;
  }

  // The caller's objects, not copies. RunScenarioSession uses the session only as a temporary, so
  // they outlive it.
  const TMervoEntryPoints& entry_;
  const TScenarioOptions& options_;
  FILE* out_;
  TPrintingRegistry registry_;
  MervoLibraryInfo library_{};
  std::vector<TAssetClass> assets_;
  bool failed_ = false;
};

}  // namespace

int RunScenarioSession(const TMervoEntryPoints& entry, const TScenarioOptions& options, FILE* out) {
  return TSession(entry, options, out).Run();
}

// Reads argv from index first on. The values of --only and --dump are kept as pointers into argv,
// so argv must outlive options. When it returns false, options read before the rejected one stay
// set.
bool ParseScenarioOptions(int argc, char** argv, int first, TScenarioOptions& options) {
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--steps") {
      options.Steps = true;
    } else if ((arg == "--only" || arg == "--dump") && i + 1 < argc) {
      (arg == "--only" ? options.Only : options.DumpDir) = argv[++i];
    } else {
      // Also reached when --only or --dump comes last, with no value after it.
      std::fprintf(stderr, "unknown option %s (use --only NAME, --dump DIR, --steps)\n",
                   arg.c_str());
      return false;
    }
  }
  return true;
}
