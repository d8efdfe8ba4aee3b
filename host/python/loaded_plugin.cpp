#include "host/python/loaded_plugin.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "host/lib/host_error.h"

namespace host::python {
namespace {

// Never freed: objects of the library may be released while the interpreter shuts down.
std::atomic<const Plugin*> g_plugin = nullptr;

}  // namespace

void LoadPlugin(const std::vector<std::string>& folders) {
  std::unique_lock lock(PluginCalls());
  if (g_plugin) return;
  // A script's frames use every processor the process may use, as the mervo program's do,
  // until set_threads says otherwise.
  SetPluginThreads(0);
  // A fixed clock: every run resets the generator to its seed, which the clock then reads too.
  g_plugin = Plugin::LoadFrom(folders, 0u, "say where it is with $MERVO_PLUGINS").release();
}

const Plugin& LoadedPlugin() {
  const Plugin* plugin = g_plugin;
  if (!plugin) throw HostError("the plug-in mervo.x32 is not loaded");
  return *plugin;
}

std::shared_mutex& PluginCalls() {
  static std::shared_mutex calls;
  return calls;
}

}  // namespace host::python
