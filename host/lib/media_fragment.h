// Trimmed items on the command line, in the W3C Media Fragments time syntax: "clip.mp4#t=2,5.5"
// is clip.mp4 from 2 s to 5.5 s; "#t=10" from 10 s to its end, "#t=,20" its first 20 s. Times
// are seconds ("2.5") or clock times ("1:02.5", "00:01:02.500"), optionally after "npt:". A
// file whose own name has "#t=" is that file when it exists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct MediaItem {
  std::string path;               // the file
  std::optional<int64_t> in_ms;   // where it starts playing; empty: at its start
  std::optional<int64_t> out_ms;  // where it stops; empty: at its end
  bool trimmed() const { return in_ms || out_ms; }
};

// Raises HostError naming `text` when its fragment is not a time range (end after start).
MediaItem ParseMediaItem(const std::string& text);

}  // namespace host
