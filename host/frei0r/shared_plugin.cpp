#include "host/frei0r/shared_plugin.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/lib/host_error.h"

namespace host::frei0r {
namespace {

// The folder of the shared library this code is in.
std::string OwnFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&OwnFolder), &info) || !info.dli_fname) return "";
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

// One message as a line of its own. melt draws its progress on one line that it rewrites in place,
// ending it with a carriage return but no newline, on a terminal and into a log alike: a message
// that began there would be overwritten by the next progress, or glued to it in the log. So the
// message first ends the line it is on (where nothing was drawn, that leaves an empty line).
void WriteMessageLine(const std::string& line) {
  std::fprintf(stderr, "\n%s\n", line.c_str());
}

}  // namespace

SharedPlugin& SharedPlugin::Get() {
  // Never destroyed: hosts unload plug-ins and end threads in any order at exit.
  static SharedPlugin* const shared = new SharedPlugin();
  return *shared;
}

const Plugin& SharedPlugin::plugin() {
  if (plugin_) return *plugin_;
  if (!load_error_.empty()) throw HostError(load_error_);
  std::vector<std::string> folders;
  if (const char* env = std::getenv("MERVO_PLUGINS"); env && *env) folders.push_back(env);
  if (const std::string own = OwnFolder(); !own.empty()) {
    folders.push_back(std::filesystem::path(own).lexically_normal().string());
  }
  try {
    // A fixed clock: every run resets the generator to its instance's seed.
    plugin_ = Plugin::LoadFrom(folders, 0u, "set $MERVO_PLUGINS to the folder that holds it");
  } catch (const HostError& error) {
    load_error_ = error.what();
    throw;
  }
  return *plugin_;
}

void SharedPlugin::ReportOnce(const std::string& mixer, const std::string& message) {
  if (!reported_.insert(mixer + ": " + message).second) return;
  WriteMessageLine(mixer + ": " + message);
}

}  // namespace host::frei0r
