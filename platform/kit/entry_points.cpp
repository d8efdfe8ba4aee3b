// The library's exported entry points. Each runs inside the error boundary; the first call
// from the host seeds the random generator from the clock the host hands over.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kit/boundary.h"
#include "platform/kit/classes.h"
#include "platform/kit/moment_runs.h"
#include "platform/kit/plugin_objects.h"
#include "platform/protocol.h"
#include "platform/rtl/parallel.h"
#include "platform/rtl/random.h"

namespace {

// The host's clock function paired with the context it expects. The pair lives in a global because
// the runtime is given its address and reads through it later.
struct THostClock {
  MervoClockFn Clock = nullptr;
  void* Context = nullptr;
};
THostClock g_host_clock;
bool g_seeded = false;

uint32_t ReadHostClock(void* context) {
  const THostClock& clock = *static_cast<const THostClock*>(context);
  // Wraps the host's count to one day, 24 * 60 * 60 * 1000 = 86400000 milliseconds: a reading of
  // 86400005 becomes 5.
  return clock.Clock(clock.Context) % 86400000u;
}

// The seeding that belongs to loading the library waits for the host's first call, so that it
// reads the clock the host hands over in that call.
void FirstCall() {
  if (g_seeded) return;
  // Set before the seeding, so the generator is seeded from here once at most; DllResetGenerator
  // sets the same flag to claim the seeding for itself.
  g_seeded = true;
  rtl::Randomize();
}

// Turns the host's running index into a table entry, or nullptr from the table's size upwards,
// which callers report as not found.
const TDXClassEntry* EntryAt(uint32_t index) {
  const std::vector<TDXClassEntry>& table = ClassTable();
  return index < table.size() ? &table[index] : nullptr;
}

int32_t KindOf(TDXClassKind kind) {
  switch (kind) {
    case TDXClassKind::Asset:
      return MERVO_CLASS_ASSET;
    case TDXClassKind::Transition:
      return MERVO_CLASS_TRANSITION;
    case TDXClassKind::Register:
      return MERVO_CLASS_REGISTER;
  }
  // Reached only by a value outside the enumeration, since each named kind returns above.
  return 0;
}

// A class's field descriptions in the form the host reads, kept until the library unloads.
struct TFieldTable {
  std::vector<TDXFieldInfo> Fields;
  // Runs parallel to Fields: entry i holds the caption pointers of field i and is empty for a
  // field without captions. The pointers lead into the strings owned by Fields, so those must not
  // change afterwards.
  std::vector<std::vector<const char*>> Captions;
};

const TFieldTable& FieldTableOf(const TDXClass& cls) {
  static std::map<const TDXClass*, TFieldTable> tables;
  auto found = tables.find(&cls);
  if (found != tables.end()) return found->second;
  TFieldTable table;
  // Fields is complete before any caption address is taken. Adding a field later could move the
  // strings and leave the pointers dangling.
  if (cls.Fields) table.Fields = cls.Fields();
  for (const TDXFieldInfo& field : table.Fields) {
    std::vector<const char*>& captions = table.Captions.emplace_back();
    for (const std::string& caption : field.Captions) captions.push_back(caption.c_str());
  }
  // Moving the table hands over the vectors' buffers without moving the strings in them, so the
  // collected pointers stay valid. Map nodes do not move either, so a returned reference survives
  // later insertions.
  return tables.emplace(&cls, std::move(table)).first->second;
}

}  // namespace

extern "C" {

MERVO_EXPORT MervoResult MERVO_CALL DllGetClassForm(const MervoGUID* class_id, uint32_t index,
                                                    MervoFieldInfo* field) {
  if (!class_id || !field) return MERVO_E_INVALID_ARG;
  return kit::Guarded([&] {
    FirstCall();
    const TDXClassEntry* entry = FindClass(kit::FromMervoGUID(*class_id));
    // Only asset classes publish settings; a transition or registration class is answered as if it
    // were unknown.
    if (!entry || entry->Class->Kind != TDXClassKind::Asset) return MERVO_E_NOT_FOUND;
    const TFieldTable& table = FieldTableOf(*entry->Class);
    if (index >= table.Fields.size()) return MERVO_E_NOT_FOUND;
    const TDXFieldInfo& f = table.Fields[index];
    const std::vector<const char*>& captions = table.Captions[index];
    // Name and captions are lent from the cached table, not copied for the host, which must not
    // free them.
    field->name = f.Name.c_str();
    field->type = int32_t(f.Type);
    field->min = f.Min;
    field->max = f.Max;
    field->caption_count = uint32_t(captions.size());
    // An explicit null for no captions, because data() of an empty vector need not be null.
    field->captions = captions.empty() ? nullptr : captions.data();
    return MERVO_S_OK;
  });
}

MERVO_EXPORT MervoResult MERVO_CALL DllCanUnloadNow(void) {
  // The library may go only when the count of live objects is zero, as their code and function
  // tables live in it.
  return kit::LiveObjects() == 0 ? MERVO_S_OK : MERVO_S_FALSE;
}

MERVO_EXPORT MervoResult MERVO_CALL DllGetClassObject(const MervoGUID* class_id,
                                                      const MervoCreateParams* params,
                                                      void** object) {
  if (!class_id || !object) return MERVO_E_INVALID_ARG;
  *object = nullptr;
  return kit::Guarded([&] {
    FirstCall();
    const TDXClassEntry* entry = FindClass(kit::FromMervoGUID(*class_id));
    if (!entry) return MERVO_E_NOT_FOUND;
    const MervoCreateParams none{};
    // Missing parameters count as all zero, so the new object gets a null member, asset or movie.
    const MervoCreateParams& p = params ? *params : none;
    switch (entry->Class->Kind) {
      case TDXClassKind::Asset:
        *object = kit::NewAssetObject(*entry, p.member);
        break;
      case TDXClassKind::Transition:
        *object = kit::NewTransitionObject(*entry, p.asset, p.movie);
        break;
      case TDXClassKind::Register:
        *object = kit::NewRegistrarObject();
        break;
    }
    return MERVO_S_OK;
  });
}

MERVO_EXPORT MervoResult MERVO_CALL DllGetInterface(const MervoHostServices* services,
                                                    MervoLibraryInfo* library) {
  return kit::Guarded([&] {
    if (services) {
      // The size is checked before the later members are read. Both refusals come before the clock
      // is replaced or the generator seeded, so a refused call changes neither.
      if (services->struct_size < sizeof(MervoHostServices)) return MERVO_E_INVALID_ARG;
      if (services->protocol_version < 1) return MERVO_E_VERSION;
      if (services->clock) {
        g_host_clock = {services->clock, services->clock_context};
        rtl::SetTimeOfDayClock(ReadHostClock, &g_host_clock);
      } else {
        // Services without a clock withdraw one installed earlier, whereas a call with no services
        // at all leaves the current clock in place.
        rtl::SetTimeOfDayClock(nullptr, nullptr);
      }
    }
    // Must follow the clock setup: on a first call the seeding then reads the clock that this very
    // call brought.
    FirstCall();
    if (library) {
      library->protocol_version = MERVO_PROTOCOL_VERSION;
      library->library_id = kit::ToMervoGUID(LibraryIdentifier());
      library->class_count = uint32_t(ClassTable().size());
      // The version is written only for a host that announces protocol 2 or later; otherwise the
      // field keeps what the caller put there.
      if (services && services->protocol_version >= 2) library->version = LibraryVersion();
    }
    return MERVO_S_OK;
  });
}

// Hosts walk the table by passing 0 up to class_count - 1 from DllGetInterface; the next index
// answers not found. The name is borrowed from the class descriptor.
MERVO_EXPORT MervoResult MERVO_CALL DllGetClassInfo(uint32_t index, MervoClassInfo* info) {
  if (!info) return MERVO_E_INVALID_ARG;
  return kit::Guarded([&] {
    FirstCall();
    const TDXClassEntry* entry = EntryAt(index);
    if (!entry) return MERVO_E_NOT_FOUND;
    info->class_id = kit::ToMervoGUID(entry->Identifier);
    info->kind = KindOf(entry->Class->Kind);
    info->flags = entry->Flags;
    info->name = entry->Class->Name;
    return MERVO_S_OK;
  });
}

MERVO_EXPORT MervoResult MERVO_CALL DllResetGenerator(uint32_t time_of_day) {
  return kit::Guarded([&] {
    // Counts as the start-up seeding, so that a first call after this one does not seed again.
    std::lock_guard<std::mutex> lock(kit::EngineLock());
    g_seeded = true;
    rtl::RandomizeAt(time_of_day);
    return MERVO_S_OK;
  });
}

// Zero asks for one thread per usable processor, and larger requests are capped at four per
// processor. With 8 processors, 0 gives 8, 5 stays 5 and 100 becomes 32.
MERVO_EXPORT MervoResult MERVO_CALL DllSetThreadCount(uint32_t count) {
  return kit::Guarded([&] {
    std::lock_guard<std::mutex> lock(kit::EngineLock());
    const uint32_t cores = uint32_t(rtl::UsableProcessors());
    // More threads than processors only take turns; a silly count is kept within bounds.
    rtl::SetThreadCount(int32_t(std::min(count == 0 ? cores : count, 4 * cores)));
    return MERVO_S_OK;
  });
}

}  // extern "C"
