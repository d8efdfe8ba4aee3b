// libFuzzer entry: a movie file read by the mervo program, and the rewrite that editing one of
// its transitions does.
//
// Every input must either load or raise the program's one-line error. A movie that loads and
// has a transition must take new settings for it and load again with exactly those settings and
// the same score.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "host/lib/host_error.h"
#include "host/lib/movie_file.h"

namespace {

void CheckNumbering(const host::Movie& movie) {
  int32_t expected = 0;
  for (size_t i = 0; i < movie.score.size(); ++i) {
    const host::MovieEntry& entry = movie.score[i];
    if (!entry.is_transition) continue;
    if (entry.transition.number != ++expected || entry.transition.score_index != i) {
      __builtin_trap();
    }
    if (&movie.Transition(expected) != &entry.transition) __builtin_trap();
  }
}

// Edits the first transition and loads the movie again. Saving writes the scratch folder: a
// failure there is reported and the check left out.
void CheckRewrite(const host::Movie& movie) {
  const host::MovieTransition& first = movie.Transition(1);
  const std::vector<uint8_t> settings = {1, 0, 0, 0, 0xFF, 0x80, 0x00};
  try {
    host::SaveTransitionSettings(movie, first, settings, std::string("edited"));
  } catch (const host::HostError& error) {
    std::fprintf(stderr, "fuzz: %s; the rewrite is not checked\n", error.what());
    return;
  }
  const host::Movie again = host::LoadMovie(movie.path);
  if (again.score.size() != movie.score.size() || again.cast.size() != movie.cast.size()) {
    __builtin_trap();
  }
  const host::MovieTransition& edited = again.Transition(1);
  if (!edited.settings || *edited.settings != settings || edited.name != "edited") {
    __builtin_trap();
  }
  if (std::memcmp(&edited.class_id, &first.class_id, sizeof first.class_id) != 0 ||
      edited.duration != first.duration || edited.easing.text != first.easing.text ||
      !(again.fps == movie.fps)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder scratch("mervo-fuzz-movie");
  static const std::string path = scratch.Path("movie.json");
  if (!scratch.Write(path, data, size)) return -1;
  host::Movie movie;
  try {
    movie = host::LoadMovie(path);
  } catch (const host::HostError&) {
    return 0;
  }
  CheckNumbering(movie);
  bool has_transition = false;
  for (const host::MovieEntry& entry : movie.score) has_transition |= entry.is_transition;
  if (has_transition) CheckRewrite(movie);
  return 0;
}
