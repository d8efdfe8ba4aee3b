// The plug-in library, loaded at run time, and what it publishes: its class table, each asset
// class's registry entries and settings fields. The host knows no effect of its own; it learns
// them all from here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/lib/host_objects.h"
#include "platform/protocol.h"

namespace host {

struct ClassEntry {
  MervoGUID id{};
  int32_t kind = 0;  // MERVO_CLASS_*
  uint32_t flags = 0;
  std::string name;
};

struct Field {
  std::string name;
  int32_t type = MERVO_FIELD_INTEGER;
  int32_t min = 0;
  int32_t max = 0;
  std::vector<std::string> captions;  // "Mode" and "Direction": the dialog's, in index order
};

// An asset class, as the registry and the field descriptions present it.
struct Effect {
  MervoGUID asset_class{};
  std::string class_name;  // "TMervoWater"
  std::string symbol;      // "MervoWater"
  int32_t default_duration = 2000;
  std::vector<RegistryEntry> registry;
  std::vector<Field> fields;

  const Field* FindField(const std::string& name) const;
  // "MervoWater" without its "Mervo": "Water".
  std::string ShortName() const;
};

// The thread count every plug-in loaded from now on is given (Plugin::SetThreadCount); 1 until
// a program says otherwise.
void SetPluginThreads(uint32_t count);

// The places searched for mervo.x32, in order: --plugins DIR, $MERVO_PLUGINS, the program's
// own folder, and the build tree's framework folder beside it.
std::vector<std::string> PluginSearchPath(const std::string& plugins_option);

class Plugin {
 public:
  // Loads the library found on the search path and connects to it; `seed` fixes the clock at
  // that many milliseconds after midnight. Raises HostError when there is no usable library.
  static std::unique_ptr<Plugin> Load(const std::string& plugins_option,
                                      std::optional<uint32_t> seed);
  // The same from the first of `folders` that holds the library; `hint` ends the message when
  // none does ("say where it is with ...").
  static std::unique_ptr<Plugin> LoadFrom(const std::vector<std::string>& folders,
                                          std::optional<uint32_t> seed, const std::string& hint);
  ~Plugin();

  // Puts the plug-in's random generator back as if it had just been loaded with its clock at
  // `time_of_day`; a fixed clock (a seed given to Load) reads that value from now on too, so
  // that the constructors that reseed agree. Raises HostError for a library without the call.
  void ResetGenerator(uint32_t time_of_day) const;
  // The same with the seed it was loaded with (the time of day now when there was none).
  void ResetGenerator() const;
  // The threads a step's pixel work may use (0: one per processor the process may use). A
  // library without the call works on one thread.
  void SetThreadCount(uint32_t count) const;

  const std::string& path() const { return path_; }
  const MervoLibraryInfo& library() const { return library_; }
  const std::vector<ClassEntry>& classes() const { return classes_; }
  const std::vector<Effect>& effects() const { return effects_; }
  // True when the library's transitions run between moving pictures (frame_at).
  bool RunsMoments() const { return library_.protocol_version >= 3; }

  // By symbol, with or without "Mervo", any case ("water", "MervoWater"). Raises HostError
  // listing the registered effects.
  const Effect& FindEffect(const std::string& name) const;
  const Effect* EffectOfClass(const MervoGUID& asset_class) const;
  std::string EffectList() const;

  // Creates a plug-in object; raises HostError with the plug-in's reason.
  MervoAsset* CreateAsset(const MervoGUID& asset_class, MervoMember* member) const;
  MervoTransition* CreateTransition(MervoAsset* asset, MervoMovie* movie) const;

 private:
  Plugin() = default;
  void Connect(std::optional<uint32_t> seed);
  void ReadClassTable();
  void ReadEffects();

  std::string path_;
  void* handle_ = nullptr;
  MervoDllGetClassFormFn get_class_form_ = nullptr;
  MervoDllCanUnloadNowFn can_unload_now_ = nullptr;
  MervoDllGetClassObjectFn get_class_object_ = nullptr;
  MervoDllGetInterfaceFn get_interface_ = nullptr;
  MervoDllGetClassInfoFn get_class_info_ = nullptr;
  MervoDllResetGeneratorFn reset_generator_ = nullptr;   // absent before protocol version 2
  MervoDllSetThreadCountFn set_thread_count_ = nullptr;  // absent before protocol version 3
  std::optional<uint32_t> seed_;
  MervoLibraryInfo library_{};
  std::vector<ClassEntry> classes_;
  std::vector<Effect> effects_;
};

// Owners of plug-in objects: released when they go.
struct AssetDeleter {
  void operator()(MervoAsset* asset) const { asset->vtbl->release(asset); }
};
struct TransitionDeleter {
  void operator()(MervoTransition* transition) const { transition->vtbl->release(transition); }
};
using AssetPtr = std::unique_ptr<MervoAsset, AssetDeleter>;
using TransitionPtr = std::unique_ptr<MervoTransition, TransitionDeleter>;

// The text of a failed call on an asset or transition: its error_text, else the result's.
std::string AssetError(MervoAsset* asset, MervoResult result);
std::string TransitionError(MervoTransition* transition, MervoResult result);

}  // namespace host
