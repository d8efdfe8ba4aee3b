/*
 * Implements the objects the host holds through the protocol's function tables: assets,
 * transitions and the registrar that publishes the asset classes. An entry point turns the bare
 * pointer back into its object by comparing table addresses, checks the arguments and runs the
 * work inside Guarded with that object's Error string, which the host can read afterwards. A
 * transition holds a counted reference on its asset, and the asset is deleted when the count
 * reaches zero. Transition work runs under EngineLock, since the generator is shared by the
 * process.
 */
#include "platform/kit/plugin_objects.h"

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/forms/form.h"
#include "platform/graphics/surface.h"
#include "platform/kit/boundary.h"
#include "platform/kit/form_bridge.h"
#include "platform/kit/frame_copies.h"
#include "platform/kit/host_bridge.h"
#include "platform/kit/moment_runs.h"
#include "platform/kit/registry.h"
#include "platform/rtl/random.h"

namespace kit {
namespace {

// Changed only by TLive's constructor and destructor, so it rises and falls with the objects that
// have a TLive member.
int32_t g_live_objects = 0;

// Counts the objects the host holds.
struct TLive {
  TLive() { ++g_live_objects; }
  ~TLive() { --g_live_objects; }
  // An implicit copy would be destroyed without having been counted, and the total would drift
  // below the true number.
  TLive(const TLive&) = delete;
  TLive& operator=(const TLive&) = delete;
};

// A surface as the host describes it, checked: its rows must lie where it says.
bool ValidSurface(const MervoSurface* s) {
  // Strides must not be negative here, although TSurface itself can describe rows that run
  // upwards.
  if (!s || s->width < 0 || s->height < 0 || s->stride < 0) return false;
  // An empty surface passes even with null pixels, because it has no row to read.
  if (s->width == 0 || s->height == 0) return true;
  // A row takes four bytes a pixel, so a width of 100 needs a stride of at least 400. The product
  // is taken in 64 bits so that a huge width cannot wrap round and pass.
  return s->pixels && int64_t(s->stride) >= int64_t(s->width) * 4;
}

// The result is a view of the host's own pixels, so drawing into it draws into the host's surface.
TSurface ToSurface(const MervoSurface& s) {
  return TSurface{s.pixels, s.width, s.height, s.stride};
}
TRect ToRect(const MervoRect& r) {
  return TRect{r.left, r.top, r.right, r.bottom};
}

// ---- assets ------------------------------------------------------------------------------

struct TAssetObject : MervoAsset {
  explicit TAssetObject(const TDXClassEntry& entry);
  const TDXClassEntry& Entry;
  TLive Live;
  // Declared before Asset and so destroyed after it: the asset is given a pointer to this member
  // and must not outlast it.
  std::unique_ptr<THostMember> Member;
  std::unique_ptr<TDXAsset> Asset;
  std::string Error;
  std::string FieldText;  // the last string field read, handed to the host
  // The host's reference and one per transition: a transition may outlive the host's release.
  int32_t References = 1;
};

// Declared ahead of its definition because AssetOf needs the address, while the table itself needs
// the functions that call AssetOf.
extern const MervoAssetVtbl kAssetVtbl;

// The address of the function table serves as the type check. A null pointer or an object with
// another table gives nullptr, and callers turn that into an error or do nothing.
TAssetObject* AssetOf(MervoAsset* asset) {
  return asset && asset->vtbl == &kAssetVtbl ? static_cast<TAssetObject*>(asset) : nullptr;
}

void Unreference(TAssetObject* asset) {
  // The asset may be gone after this call, so the caller must not touch it again unless it holds
  // another reference.
  if (--asset->References == 0) delete asset;
}

// An asset call: the object checked, the body run inside the boundary.
template <class Body>
MervoResult AssetCall(MervoAsset* self, Body&& body) {
  TAssetObject* asset = AssetOf(self);
  if (!asset) return MERVO_E_INVALID_ARG;
  return Guarded(asset->Error, [&]() -> MervoResult { return body(*asset); });
}

// Sets the message and returns the code together, so a body can report a false result in one
// expression. The text reads as the class name, a colon and `what`.
MervoResult Failed(TAssetObject& asset, const char* what) {
  asset.Error = std::string(asset.Entry.Class->Name) + ": " + what;
  return MERVO_E_FAIL;
}

void MERVO_CALL AssetRelease(MervoAsset* self) {
  // Gives up the host's reference only. While a transition still refers to the asset, the count
  // stays above zero and the object lives on.
  if (TAssetObject* asset = AssetOf(self)) Unreference(asset);
}

const char* MERVO_CALL AssetErrorText(MervoAsset* self) {
  TAssetObject* asset = AssetOf(self);
  // The pointer leads into the asset's own string, so it holds only until the error text next
  // changes or the asset is deleted.
  return asset ? asset->Error.c_str() : "";
}

MervoResult MERVO_CALL AssetInit(MervoAsset* self) {
  return AssetCall(self, [](TAssetObject& a) {
    return a.Asset->InitAsset() ? MERVO_S_OK : Failed(a, "the asset could not be set up");
  });
}

MervoResult MERVO_CALL AssetReadSettings(MervoAsset* self, MervoStream* stream) {
  if (!stream) return MERVO_E_INVALID_ARG;
  return AssetCall(self, [&](TAssetObject& a) {
    // The wrapper lives on the stack, so the asset must not keep a pointer to the stream after the
    // call.
    THostStream s(stream);
    return a.Asset->ReadSettings(s) ? MERVO_S_OK : Failed(a, "the settings could not be read");
  });
}

MervoResult MERVO_CALL AssetWriteSettings(MervoAsset* self, MervoStream* stream) {
  if (!stream) return MERVO_E_INVALID_ARG;
  return AssetCall(self, [&](TAssetObject& a) {
    THostStream s(stream);
    return a.Asset->WriteSettings(s) ? MERVO_S_OK : Failed(a, "the settings could not be written");
  });
}

MervoResult MERVO_CALL AssetSettingsSize(MervoAsset* self, uint32_t* size) {
  if (!size) return MERVO_E_INVALID_ARG;
  return AssetCall(self, [&](TAssetObject& a) {
    // The size is found by running the real WriteSettings against a counter, so there is no second
    // size calculation to keep in step with the written format.
    TDXCountingStream counter;
    if (!a.Asset->WriteSettings(counter)) return Failed(a, "the settings could not be written");
    // The protocol reports the size in 32 bits: 4294967295 bytes still fit, and one more would
    // wrap to 0.
    if (counter.Count() > std::numeric_limits<uint32_t>::max()) {
      return Failed(a, "the settings are larger than 4 GB");
    }
    *size = uint32_t(counter.Count());
    return MERVO_S_OK;
  });
}

// The options dialog shows through the host's form host for the length of the call. An error
// inside is swallowed: the asset keeps the values it had, and the message stays readable.
MervoResult MERVO_CALL AssetEditSettings(MervoAsset* self, MervoFormHost* form_host) {
  if (!form_host) return MERVO_E_INVALID_ARG;
  return AssetCall(self, [&](TAssetObject& a) {
    THostFormHost host(form_host);
    // The earlier form host is remembered and put back, so a call made while another dialog is
    // open does not disturb that one.
    forms::FormHost* previous = forms::CurrentFormHost();
    forms::SetCurrentFormHost(&host);
    std::string swallowed;
    bool ok = false;
    // This inner boundary has its own string and keeps an error from leaving the body early. The
    // current form host must be put back below, since `host` is a local and a pointer to it would
    // dangle.
    const MervoResult result = Guarded(swallowed, [&]() -> MervoResult {
      ok = a.Asset->EditSettings();
      return MERVO_S_OK;
    });
    forms::SetCurrentFormHost(previous);
    // Runs after the earlier host is back, so this work does not go through the local `host`.
    forms::ProcessReleasedForms();
    a.Error = swallowed;
    // A false result from EditSettings and an error inside it both come back as MERVO_S_FALSE,
    // which is not a failure code. The error text is where the host can find what went wrong.
    return MERVO_SUCCEEDED(result) && ok ? MERVO_S_OK : MERVO_S_FALSE;
  });
}

MervoResult MERVO_CALL AssetDrawThumbnail(MervoAsset* self, const MervoSurface* surface,
                                          const MervoRect* rect) {
  if (!ValidSurface(surface) || !rect) return MERVO_E_INVALID_ARG;
  return AssetCall(self, [&](TAssetObject& a) {
    a.Asset->DrawThumbnail(ToSurface(*surface), ToRect(*rect));
    return MERVO_S_OK;
  });
}

// The registered entry of the asset class's transition class, or nullptr.
const TDXClassEntry* TransitionEntryOf(const TDXClass& asset_class) {
  // The information callback is optional; a class without one has no transition.
  if (!asset_class.GetTransitionInfo) return nullptr;
  // Zeroed first, so a callback that leaves TransitionClass unset is read as having none.
  TDXTransitionInfo info{};
  asset_class.GetTransitionInfo(info);
  return info.TransitionClass ? FindClass(*info.TransitionClass) : nullptr;
}

MervoResult MERVO_CALL AssetGetTransitionClass(MervoAsset* self, MervoGUID* class_id) {
  if (!class_id) return MERVO_E_INVALID_ARG;
  return AssetCall(self, [&](TAssetObject& a) {
    const TDXClassEntry* entry = TransitionEntryOf(*a.Entry.Class);
    if (!entry) {
      a.Error = std::string(a.Entry.Class->Name) + " has no registered transition class";
      return MERVO_E_NOT_FOUND;
    }
    *class_id = ToMervoGUID(entry->Identifier);
    return MERVO_S_OK;
  });
}

// A name the asset does not know and a name whose field has another type end in the same message
// and code, because the field accessors return only false for both.
MervoResult NoField(TAssetObject& a, const char* name) {
  a.Error = std::string(a.Entry.Class->Name) + " has no field " + name + " of that type";
  return MERVO_E_NOT_FOUND;
}

MervoResult MERVO_CALL AssetGetIntField(MervoAsset* self, const char* name, int32_t* value) {
  if (!name || !value) return MERVO_E_INVALID_ARG;
  return AssetCall(self, [&](TAssetObject& a) {
    return a.Asset->GetIntField(name, *value) ? MERVO_S_OK : NoField(a, name);
  });
}

MervoResult MERVO_CALL AssetSetIntField(MervoAsset* self, const char* name, int32_t value) {
  if (!name) return MERVO_E_INVALID_ARG;
  return AssetCall(self, [&](TAssetObject& a) {
    return a.Asset->SetIntField(name, value) ? MERVO_S_OK : NoField(a, name);
  });
}

MervoResult MERVO_CALL AssetGetStringField(MervoAsset* self, const char* name, const char** value) {
  if (!name || !value) return MERVO_E_INVALID_ARG;
  return AssetCall(self, [&](TAssetObject& a) {
    // The text is copied into the asset because the host receives a bare pointer. That pointer is
    // good until the next string field is read from the same asset, so a host comparing two fields
    // has to copy the first.
    if (!a.Asset->GetStringField(name, a.FieldText)) return NoField(a, name);
    *value = a.FieldText.c_str();
    return MERVO_S_OK;
  });
}

MervoResult MERVO_CALL AssetSetStringField(MervoAsset* self, const char* name, const char* value) {
  if (!name || !value) return MERVO_E_INVALID_ARG;
  return AssetCall(self, [&](TAssetObject& a) {
    return a.Asset->SetStringField(name, value) ? MERVO_S_OK : NoField(a, name);
  });
}

// The entries are matched by position, so their order must follow the table's declaration in the
// protocol. Reading and writing settings have the same signature, and swapping them would still
// compile.
const MervoAssetVtbl kAssetVtbl = {AssetRelease,       AssetErrorText,     AssetInit,
                                   AssetReadSettings,  AssetWriteSettings, AssetSettingsSize,
                                   AssetEditSettings,  AssetDrawThumbnail, AssetGetTransitionClass,
                                   AssetGetIntField,   AssetSetIntField,   AssetGetStringField,
                                   AssetSetStringField};

TAssetObject::TAssetObject(const TDXClassEntry& entry) : MervoAsset{&kAssetVtbl}, Entry(entry) {}

// ---- transitions -------------------------------------------------------------------------

struct TTransitionObject : MervoTransition {
  explicit TTransitionObject(TAssetObject& owner);
  ~TTransitionObject() {
    Transition.reset();  // before the asset it reads from
    Unreference(&Owner);
  }
  TAssetObject& Owner;
  TLive Live;
  std::unique_ptr<THostMovie> Movie;
  std::unique_ptr<TDXTransition> Transition;
  // These runs create transition objects of their own, so frame_at does not disturb the state that
  // begin and step keep in Transition.
  std::unique_ptr<TMomentRuns> Moments;  // the runs of frame_at
  std::string Error;
};

extern const MervoTransitionVtbl kTransitionVtbl;

TTransitionObject* TransitionOf(MervoTransition* t) {
  return t && t->vtbl == &kTransitionVtbl ? static_cast<TTransitionObject*>(t) : nullptr;
}

void MERVO_CALL TransitionRelease(MervoTransition* self) {
  // Held through the delete, so a transition is not torn down while another thread is inside a
  // step. Deleting the nullptr that stands for a null or foreign object does nothing.
  std::lock_guard<std::mutex> lock(EngineLock());
  delete TransitionOf(self);
}

const char* MERVO_CALL TransitionErrorText(MervoTransition* self) {
  TTransitionObject* t = TransitionOf(self);
  return t ? t->Error.c_str() : "";
}

MervoResult MERVO_CALL TransitionBegin(MervoTransition* self, const MervoSurface* snapshot,
                                       const MervoRect* rect) {
  TTransitionObject* t = TransitionOf(self);
  if (!t || !ValidSurface(snapshot) || !rect) return MERVO_E_INVALID_ARG;
  std::lock_guard<std::mutex> lock(EngineLock());
  return Guarded(t->Error, [&] {
    t->Transition->BeginTransition(ToSurface(*snapshot), snapshot->width, snapshot->height,
                                   ToRect(*rect));
    return MERVO_S_OK;
  });
}

// An error in a step ends the run: the host is told it is finished, with the error.
MervoResult MERVO_CALL TransitionStep(MervoTransition* self, const MervoSurface* source,
                                      const MervoSurface* stage, const MervoRect* rect,
                                      int32_t elapsed, int32_t duration, int32_t* finished) {
  TTransitionObject* t = TransitionOf(self);
  // Checked apart from the other arguments because it is written before they are looked at.
  // Presetting 1 means that every early return and every error below leaves the host told to stop.
  if (!finished) return MERVO_E_INVALID_ARG;
  *finished = 1;
  if (!t || !ValidSurface(source) || !ValidSurface(stage) || !rect) return MERVO_E_INVALID_ARG;
  std::lock_guard<std::mutex> lock(EngineLock());
  return Guarded(t->Error, [&] {
    const bool done = t->Transition->StepTransition(ToSurface(*source), ToSurface(*stage),
                                                    ToRect(*rect), elapsed, duration);
    *finished = done ? 1 : 0;
    return MERVO_S_OK;
  });
}

// The stage ends on exactly the new picture, whatever the last frame was; then the run's
// images go.
MervoResult MERVO_CALL TransitionEnd(MervoTransition* self, const MervoSurface* source,
                                     const MervoSurface* stage, const MervoRect* rect) {
  TTransitionObject* t = TransitionOf(self);
  if (!t || !ValidSurface(source) || !ValidSurface(stage) || !rect) return MERVO_E_INVALID_ARG;
  std::lock_guard<std::mutex> lock(EngineLock());
  return Guarded(t->Error, [&] {
    // The copy comes before EndTransition, so the stage already shows the new picture if ending
    // the run fails. The size is taken from the edges: left 10 and right 110 give a width of 100.
    BandedBitBlt(ToSurface(*stage), rect->left, rect->top, rect->right - rect->left,
                 rect->bottom - rect->top, ToSurface(*source), rect->left, rect->top);
    t->Transition->EndTransition();
    return MERVO_S_OK;
  });
}

// True when the rect lies inside the surface.
bool Covers(const MervoSurface& s, const MervoRect& r) {
  // The right and bottom edges are exclusive: on a surface 640 wide, right 640 passes and 641 does
  // not. An empty rect, with left equal to right, passes as well.
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
         r.right <= s.width && r.bottom <= s.height;
}

MervoResult MERVO_CALL TransitionFrameAt(MervoTransition* self, const MervoSurface* old_picture,
                                         const MervoSurface* new_picture, const MervoSurface* stage,
                                         const MervoRect* rect, const int32_t* elapsed,
                                         uint32_t count, int32_t duration, int32_t* finished) {
  TTransitionObject* t = TransitionOf(self);
  if (!finished) return MERVO_E_INVALID_ARG;
  *finished = 1;
  // A null `elapsed` is accepted with a count of 0. FrameAt then takes no step, shows the old
  // picture and reports the run as unfinished.
  if (!t || !ValidSurface(old_picture) || !ValidSurface(new_picture) || !ValidSurface(stage) ||
      !rect || (count > 0 && !elapsed)) {
    return MERVO_E_INVALID_ARG;
  }
  // FrameAt cuts blocks out of the pictures by pointer arithmetic without trimming them, so a rect
  // that reaches outside would address memory beyond the pixels.
  if (!Covers(*old_picture, *rect) || !Covers(*new_picture, *rect) || !Covers(*stage, *rect)) {
    t->Error = "The transition rectangle does not lie inside the pictures";
    return MERVO_E_INVALID_ARG;
  }
  std::lock_guard<std::mutex> lock(EngineLock());
  return Guarded(t->Error, [&] {
    // `elapsed` lists the times of all steps from step 0 and the frame shown is that of the last
    // one taken. With times 0, 40, 80, 120 and a duration of 80, three steps are taken, the last
    // time is ignored and `finished` stays 1.
    const bool done =
        t->Moments->FrameAt(ToSurface(*old_picture), ToSurface(*new_picture), ToSurface(*stage),
                            ToRect(*rect), elapsed, count, duration);
    *finished = done ? 1 : 0;
    return MERVO_S_OK;
  });
}

const MervoTransitionVtbl kTransitionVtbl = {TransitionRelease, TransitionErrorText,
                                             TransitionBegin,   TransitionStep,
                                             TransitionEnd,     TransitionFrameAt};

TTransitionObject::TTransitionObject(TAssetObject& owner)
    : MervoTransition{&kTransitionVtbl}, Owner(owner) {
  // Taken once the base and members are built and dropped in the destructor, so the count stays
  // balanced even when NewTransitionObject throws later on.
  ++Owner.References;
}

// ---- the registration object -------------------------------------------------------------

struct TRegistrarObject : MervoRegistrar {
  TRegistrarObject();
  TLive Live;
  std::string Error;
};

extern const MervoRegistrarVtbl kRegistrarVtbl;

TRegistrarObject* RegistrarOf(MervoRegistrar* r) {
  return r && r->vtbl == &kRegistrarVtbl ? static_cast<TRegistrarObject*>(r) : nullptr;
}

void MERVO_CALL RegistrarRelease(MervoRegistrar* self) {
  delete RegistrarOf(self);
}

const char* MERVO_CALL RegistrarErrorText(MervoRegistrar* self) {
  TRegistrarObject* r = RegistrarOf(self);
  return r ? r->Error.c_str() : "";
}

// Sends one entry through the setter that fits its kind. The key, text and bytes are passed as
// pointers into `e`, without a copy on this side.
MervoResult Publish(MervoRegistry* registry, const MervoGUID& id, const TDXRegistryEntry& e) {
  const MervoRegistryVtbl& v = *registry->vtbl;
  const char* key = e.Key.c_str();
  switch (e.Kind) {
    case TDXRegistryEntry::TKind::String:
      return v.set_string(registry, &id, key, e.Text.c_str());
    case TDXRegistryEntry::TKind::Integer:
      return v.set_integer(registry, &id, key, e.Value);
    case TDXRegistryEntry::TKind::Boolean:
      return v.set_boolean(registry, &id, key, e.Value);
    case TDXRegistryEntry::TKind::Bytes:
      return v.set_bytes(registry, &id, key, e.Bytes.data(), uint32_t(e.Bytes.size()));
  }
  // Reached only when Kind holds a value outside the four cases.
  return MERVO_E_FAIL;
}

MervoResult MERVO_CALL RegistrarPublish(MervoRegistrar* self, MervoRegistry* registry) {
  TRegistrarObject* r = RegistrarOf(self);
  if (!r || !registry) return MERVO_E_INVALID_ARG;
  return Guarded(r->Error, [&] {
    for (const TDXClassEntry& entry : ClassTable()) {
      // Transition classes are not published; a host gets their identifier from an asset through
      // AssetGetTransitionClass.
      if (entry.Class->Kind != TDXClassKind::Asset) continue;
      const MervoGUID id = ToMervoGUID(entry.Identifier);
      for (const TDXRegistryEntry& e : RegistryEntries(*entry.Class)) {
        const MervoResult result = Publish(registry, id, e);
        // The first refusal ends the publishing and the host gets its own code back. Entries
        // accepted before it are not withdrawn here, and success codes other than MERVO_S_OK let
        // the loop go on.
        if (MERVO_FAILED(result)) {
          r->Error = "The host refused the entry " + e.Key + " of " + entry.Class->Name;
          return result;
        }
      }
    }
    return MERVO_S_OK;
  });
}

const MervoRegistrarVtbl kRegistrarVtbl = {RegistrarRelease, RegistrarErrorText, RegistrarPublish};

TRegistrarObject::TRegistrarObject() : MervoRegistrar{&kRegistrarVtbl} {}

template <class T>
std::unique_ptr<T> Made(TDXObject* object, const char* class_name) {
  // Ownership is taken before the cast, so an object of the wrong type is deleted when the throw
  // leaves. A null object also ends in the throw, since casting null gives null.
  std::unique_ptr<TDXObject> owned(object);
  T* typed = dynamic_cast<T*>(owned.get());
  if (!typed) throw std::runtime_error(std::string("Class ") + class_name + " made no object");
  // Given up only after the cast has succeeded, so exactly one pointer owns the object at the end.
  owned.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace

MervoGUID ToMervoGUID(const TGUID& g) {
  MervoGUID m{g.data1, g.data2, g.data3, {}};
  for (int i = 0; i < 8; ++i) m.data4[i] = g.data4[i];
  return m;
}

TGUID FromMervoGUID(const MervoGUID& m) {
  TGUID g{m.data1, m.data2, m.data3, {}};
  for (int i = 0; i < 8; ++i) g.data4[i] = m.data4[i];
  return g;
}

int32_t LiveObjects() {
  return g_live_objects;
}

MervoAsset* NewAssetObject(const TDXClassEntry& entry, MervoMember* member) {
  // Held by a unique_ptr until the end, so an exception from creating the class object frees the
  // half-built asset.
  auto object = std::make_unique<TAssetObject>(entry);
  if (member) object->Member = std::make_unique<THostMember>(member);
  object->Asset = Made<TDXAsset>(entry.Class->Create(nullptr), entry.Class->Name);
  object->Asset->SetClass(entry.Class);
  // Without a host member this passes nullptr, so asset code must expect to have no member.
  object->Asset->SetMember(object->Member.get());
  // The host now owns the object through the reference it started with and gives it back through
  // AssetRelease.
  return object.release();
}

MervoTransition* NewTransitionObject(const TDXClassEntry& entry, MervoAsset* asset,
                                     MervoMovie* movie) {
  TAssetObject* owner = AssetOf(asset);
  if (!owner) throw std::invalid_argument("A transition needs an asset of this library");
  // Entries are compared by address, so `entry` must be the registered entry itself; an equal copy
  // would be refused.
  if (TransitionEntryOf(*owner->Entry.Class) != &entry) {
    throw std::invalid_argument(std::string(owner->Entry.Class->Name) + " does not run " +
                                entry.Class->Name);
  }
  // Declared before `object` and so released after it: if creation throws, the half-built
  // transition is still destroyed under the lock.
  std::lock_guard<std::mutex> lock(EngineLock());
  auto object = std::make_unique<TTransitionObject>(*owner);
  if (movie) object->Movie = std::make_unique<THostMovie>(movie);
  object->Transition =
      Made<TDXTransition>(entry.Class->Create(owner->Asset.get()), entry.Class->Name);
  object->Transition->SetMovie(object->Movie.get());
  // A run of frame_at starts from the generator as the classic run would at its begin.
  object->Moments = std::make_unique<TMomentRuns>(*entry.Class, owner->Asset.get(),
                                                  object->Movie.get(), rtl::RandSeed());
  return object.release();
}

MervoRegistrar* NewRegistrarObject() {
  return new TRegistrarObject();
}

}  // namespace kit
