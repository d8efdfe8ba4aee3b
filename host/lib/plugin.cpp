/*
 * Finds the plug-in library in a list of folders, loads it and turns what it exports into a list
 * of effects. Loading connects first, then sets the thread count, reads the class table and builds
 * the effects, where a later step uses the entry points or tables an earlier one stored. An effect
 * joins three sources: the class table, the registry entries the plug-in publishes, and the fields
 * of its form. Once loaded, the object looks up effects and has the library create assets and
 * transitions; a call that fails there raises HostError.
 */
#include "host/lib/plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "host/lib/guid_text.h"
#include "host/lib/host_error.h"

namespace host {
namespace {

constexpr const char* kLibraryName = "mervo.x32";

std::string Lower(std::string text) {
  // The character goes in as unsigned because tolower is undefined for negative values, which
  // bytes above 127 are where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// An unreadable link gives an empty path, which makes the search path leave out both folders
// derived from the program.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

// Reads through the context at each call, so a new value in g_fixed_time is what the library sees
// the next time it asks.
uint32_t MERVO_CALL FixedClock(void* context) {
  return *static_cast<const uint32_t*>(context);
}

// The fixed clock outlives the library's use of it: it lives until the process ends.
uint32_t g_fixed_time = 0;
// The thread count given to every plug-in loaded (SetPluginThreads).
uint32_t g_plugin_threads = 1;

// For the exports a plug-in must have. Optional ones call dlsym directly and keep the null
// pointer.
template <class Fn>
Fn Resolve(void* handle, const char* name, const std::string& path) {
  void* symbol = dlsym(handle, name);
  if (!symbol) throw HostError(path + " is not a Mervo plug-in: it does not export " + name);
  return reinterpret_cast<Fn>(symbol);
}

}  // namespace

// The match is exact, case included, unlike the lookup of effects by name. The pointer leads into
// `fields`, so it is valid only while that vector is unchanged; null means no such field.
const Field* Effect::FindField(const std::string& name) const {
  for (const Field& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

std::string Effect::ShortName() const {
  // "MervoFade" gives "Fade", while "Mervo" alone stays whole, so cutting the prefix never leaves
  // an empty name.
  return symbol.rfind("Mervo", 0) == 0 && symbol.size() > 5 ? symbol.substr(5) : symbol;
}

// The order is the priority, since loading takes the first folder that holds a readable library. A
// program in /usr/bin adds /usr/bin and then /usr/lib/mervo.
std::vector<std::string> PluginSearchPath(const std::string& plugins_option) {
  std::vector<std::string> folders;
  if (!plugins_option.empty()) folders.push_back(plugins_option);
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("MERVO_PLUGINS"); env && *env) folders.push_back(env);
  const std::filesystem::path program = ProgramFolder();
  if (!program.empty()) {
    folders.push_back(program.string());
    folders.push_back((program.parent_path() / "lib" / "mervo").string());
  }
  return folders;
}

std::unique_ptr<Plugin> Plugin::Load(const std::string& plugins_option,
                                     std::optional<uint32_t> seed) {
  return LoadFrom(PluginSearchPath(plugins_option), seed,
                  "say where it is with --plugins DIR or $MERVO_PLUGINS");
}

std::unique_ptr<Plugin> Plugin::LoadFrom(const std::vector<std::string>& folders,
                                         std::optional<uint32_t> seed, const std::string& hint) {
  std::string searched;
  for (const std::string& folder : folders) {
    const std::string candidate = (std::filesystem::path(folder) / kLibraryName).string();
    // Only a file that cannot be read moves the search on. Once one is found, a failure to load or
    // connect it raises, and later folders are not tried.
    if (access(candidate.c_str(), R_OK) != 0) {
      searched += (searched.empty() ? "" : ", ") + folder;
      continue;
    }
    std::unique_ptr<Plugin> plugin(new Plugin());
    plugin->path_ = candidate;
    // RTLD_NOW makes an unresolved function fail here rather than at its first call in the middle
    // of a movie; RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded
    // later.
    plugin->handle_ = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!plugin->handle_) throw HostError("cannot load " + candidate + ": " + dlerror());
    plugin->Connect(seed);
    plugin->SetThreadCount(g_plugin_threads);
    plugin->ReadClassTable();
    plugin->ReadEffects();
    return plugin;
  }
  throw HostError(std::string("cannot find the plug-in ") + kLibraryName + " (searched " +
                  searched + "); " + hint);
}

// The library stays loaded until the process ends: objects it made may be released late.
void SetPluginThreads(uint32_t count) {
  // Takes effect at the next load; a plug-in already loaded keeps its count until its own
  // SetThreadCount is called.
  g_plugin_threads = count;
}

Plugin::~Plugin() = default;

void Plugin::Connect(std::optional<uint32_t> seed) {
  get_class_form_ = Resolve<MervoDllGetClassFormFn>(handle_, "DllGetClassForm", path_);
  can_unload_now_ = Resolve<MervoDllCanUnloadNowFn>(handle_, "DllCanUnloadNow", path_);
  get_class_object_ = Resolve<MervoDllGetClassObjectFn>(handle_, "DllGetClassObject", path_);
  get_interface_ = Resolve<MervoDllGetInterfaceFn>(handle_, "DllGetInterface", path_);
  get_class_info_ = Resolve<MervoDllGetClassInfoFn>(handle_, "DllGetClassInfo", path_);
  // These two may be null: resetting the generator then raises, while setting the thread count
  // does nothing.
  reset_generator_ =
      reinterpret_cast<MervoDllResetGeneratorFn>(dlsym(handle_, "DllResetGenerator"));
  set_thread_count_ =
      reinterpret_cast<MervoDllSetThreadCountFn>(dlsym(handle_, "DllSetThreadCount"));
  seed_ = seed;
  // The clock goes over in the very first call, before anything seeds or draws.
  MervoHostServices services{};
  services.struct_size = sizeof services;
  services.protocol_version = MERVO_PROTOCOL_VERSION;
  // Tests whether a seed was given, not its value, so a seed of 0 also fixes the clock. Without
  // one the clock fields stay null.
  if (seed) {
    g_fixed_time = *seed;
    services.clock = FixedClock;
    services.clock_context = &g_fixed_time;
  }
  const MervoResult result = get_interface_(&services, &library_);
  if (MERVO_FAILED(result)) {
    throw HostError("cannot connect to " + path_ + ": " + mervo_result_text(result));
  }
}

void Plugin::ResetGenerator(uint32_t time_of_day) const {
  if (!reset_generator_) {
    throw HostError(path_ + " is too old to reset its random generator (protocol version " +
                    std::to_string(library_.protocol_version) + ")");
  }
  // A library connected with a seed reads its time from g_fixed_time, so the clock must move to
  // the new time before the generator is reset.
  if (seed_) g_fixed_time = time_of_day;
  const MervoResult result = reset_generator_(time_of_day);
  if (MERVO_FAILED(result)) {
    throw HostError(path_ +
                    ": resetting its random generator failed: " + mervo_result_text(result));
  }
}

void Plugin::SetThreadCount(uint32_t count) const {
  if (!set_thread_count_) return;
  const MervoResult result = set_thread_count_(count);
  if (MERVO_FAILED(result)) {
    throw HostError(path_ + ": setting its thread count failed: " + mervo_result_text(result));
  }
}

void Plugin::ResetGenerator() const {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // A given seed is used as it is. Otherwise the time is the milliseconds since midnight UTC:
  // 86401500 ms after the epoch gives 1500. The remainder is below 86400000, so it fits 32 bits.
  ResetGenerator(seed_.value_or(
      uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 86400000)));
}

void Plugin::ReadClassTable() {
  for (uint32_t index = 0;; ++index) {
    MervoClassInfo info{};
    const MervoResult result = get_class_info_(index, &info);
    // The end of the table is checked before failures in general, so it ends the loop instead of
    // raising.
    if (result == MERVO_E_NOT_FOUND) break;
    if (MERVO_FAILED(result)) {
      throw HostError(path_ + ": cannot read its class table: " + mervo_result_text(result));
    }
    classes_.push_back(
        ClassEntry{info.class_id, info.kind, info.flags, info.name ? info.name : ""});
  }
}

void Plugin::ReadEffects() {
  RegistryCollector registry;
  void* object = nullptr;
  MervoResult result = get_class_object_(&library_.library_id, nullptr, &object);
  if (MERVO_FAILED(result) || !object) {
    throw HostError(path_ +
                    ": cannot create its registration object: " + mervo_result_text(result));
  }
  MervoRegistrar* registrar = static_cast<MervoRegistrar*>(object);
  result = registrar->vtbl->publish(registrar, &registry);
  const std::string error = registrar->vtbl->error_text(registrar);
  // Released before the result is checked, so that raising does not leak it; the error text is
  // already copied into a string of our own by then.
  registrar->vtbl->release(registrar);
  if (MERVO_FAILED(result)) {
    throw HostError(path_ + ": publishing its classes failed: " +
                    (error.empty() ? mervo_result_text(result) : error));
  }
  for (const ClassEntry& entry : classes_) {
    // Other kinds of class stay in the class table but do not become effects.
    if (entry.kind != MERVO_CLASS_ASSET) continue;
    Effect effect;
    effect.asset_class = entry.id;
    effect.class_name = entry.name;
    for (const auto& [id, value] : registry.entries) {
      if (!SameGuid(id, entry.id)) continue;
      effect.registry.push_back(value);
      // When a key occurs twice for a class, the later entry wins here, though the effect's
      // registry list keeps both.
      if (value.key == "symbolString") effect.symbol = value.text;
      if (value.key == "transitionDefaultDuration") effect.default_duration = value.integer;
    }
    // A class that publishes no symbol is found by its class name instead.
    if (effect.symbol.empty()) effect.symbol = entry.name;
    for (uint32_t index = 0;; ++index) {
      MervoFieldInfo info{};
      // Any failure ends the list, so a class without a form simply has no fields.
      if (MERVO_FAILED(get_class_form_(&entry.id, index, &info))) break;
      Field field{info.name ? info.name : "", info.type, info.min, info.max, {}};
      for (uint32_t i = 0; i < info.caption_count; ++i) field.captions.push_back(info.captions[i]);
      effect.fields.push_back(std::move(field));
    }
    effects_.push_back(std::move(effect));
  }
}

// Takes the full symbol or the short name in any case: "mervofade" and "FADE" both find
// "MervoFade". If several effects match, the first in class table order is returned.
const Effect& Plugin::FindEffect(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const Effect& effect : effects_) {
    if (Lower(effect.symbol) == wanted || Lower(effect.ShortName()) == wanted) return effect;
  }
  throw HostError("unknown effect \"" + name + "\"; the effects are " + EffectList());
}

// Null when the class is no effect of this plug-in. The pointer leads into effects_, which is
// filled only during loading.
const Effect* Plugin::EffectOfClass(const MervoGUID& asset_class) const {
  for (const Effect& effect : effects_) {
    if (SameGuid(effect.asset_class, asset_class)) return &effect;
  }
  return nullptr;
}

std::string Plugin::EffectList() const {
  if (effects_.empty()) return "(none: the plug-in registers no effect)";
  std::string list;
  for (const Effect& effect : effects_) list += (list.empty() ? "" : ", ") + effect.ShortName();
  return list;
}

// The new object passes to the caller; nothing here releases it.
MervoAsset* Plugin::CreateAsset(const MervoGUID& asset_class, MervoMember* member) const {
  MervoCreateParams params{};
  params.member = member;
  void* object = nullptr;
  const MervoResult result = get_class_object_(&asset_class, &params, &object);
  if (MERVO_FAILED(result) || !object) {
    throw HostError("cannot create an asset of class " + GuidText(asset_class) + ": " +
                    mervo_result_text(result));
  }
  return static_cast<MervoAsset*>(object);
}

// The asset itself names the class of its transition, so the caller never chooses it; the new
// object is then given both the asset and the movie.
MervoTransition* Plugin::CreateTransition(MervoAsset* asset, MervoMovie* movie) const {
  MervoGUID transition_class{};
  MervoResult result = asset->vtbl->get_transition_class(asset, &transition_class);
  if (MERVO_FAILED(result)) {
    throw HostError("the asset names no transition class: " + AssetError(asset, result));
  }
  MervoCreateParams params{};
  params.asset = asset;
  params.movie = movie;
  void* object = nullptr;
  result = get_class_object_(&transition_class, &params, &object);
  if (MERVO_FAILED(result) || !object) {
    throw HostError("cannot create a transition of class " + GuidText(transition_class) + ": " +
                    mervo_result_text(result));
  }
  return static_cast<MervoTransition*>(object);
}

// The asset's own words come first; the general text for the result code stands in when they are
// null or empty.
std::string AssetError(MervoAsset* asset, MervoResult result) {
  const char* text = asset->vtbl->error_text(asset);
  return text && *text ? text : mervo_result_text(result);
}

std::string TransitionError(MervoTransition* transition, MervoResult result) {
  const char* text = transition->vtbl->error_text(transition);
  return text && *text ? text : mervo_result_text(result);
}

}  // namespace host
