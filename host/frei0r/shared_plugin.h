// What the four mixers of a process share. They load the one mervo.x32 (the dynamic loader keeps
// a library once per process), and they reset its one random generator before making their
// transitions: so there is one lock around every use of it and one loaded plug-in. This lives in a
// shared library of its own that the four mixer files link, so that it exists once however many of
// them a host loads.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "host/lib/plugin.h"

namespace host::frei0r {

class SharedPlugin {
 public:
  static SharedPlugin& Get();

  // Held for a whole call of the host, from reading the parameters to the output frame.
  std::mutex& lock() { return lock_; }

  // mervo.x32 from $MERVO_PLUGINS or beside this library (lib/mervo/ of the build tree or the
  // installation), loaded at the first use. Raises HostError when there is none; the error
  // is kept and raised again on every later use.
  const Plugin& plugin();

  // One line on stderr, the first time this message comes up in the process; it starts on a line
  // of its own, below whatever progress line the host is drawing.
  void ReportOnce(const std::string& mixer, const std::string& message);

  // Frame sizes seen to be bands of a larger frame (MLT's `threads` property cuts a frame into
  // bands and makes a new instance for each frame, so this outlives the instances).
  bool IsBandSize(unsigned width, unsigned height) const {
    return band_sizes_.count({width, height}) > 0;
  }
  void AddBandSize(unsigned width, unsigned height) { band_sizes_.insert({width, height}); }

 private:
  SharedPlugin() = default;

  std::mutex lock_;
  std::unique_ptr<Plugin> plugin_;
  std::string load_error_;
  std::set<std::string> reported_;
  std::set<std::pair<unsigned, unsigned>> band_sizes_;
};

}  // namespace host::frei0r
