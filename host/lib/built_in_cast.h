// The pictures the hosts lend the kinds that draw with a cast member, when the user gives none:
// a drop for Water's Circles and Rain, a tiling texture for Water's Reflect and blur and Earth's
// Break, an ember for Fire's Circle. A picture of the user's own (--cast, a movie's cast, the
// mixers' cast parameter) always wins.
#pragma once

#include <string>
#include <vector>

#include "host/lib/host_objects.h"
#include "host/lib/picture.h"
#include "host/lib/plugin.h"

namespace host {

struct BuiltInPicture {
  const char* member;       // the cast member's name: "mervo-drop"
  const char* description;  // for --help and the demo: "a water drop"
  Picture (*draw)();
};

// The built-in picture the asset's kind draws with, or null for a kind that draws with none.
const BuiltInPicture* BuiltInPictureFor(const Effect& effect, int32_t mode);

// Every built-in picture, once each.
std::vector<const BuiltInPicture*> BuiltInPictures();

// When the asset's kind draws with a picture and its CastMemberName names nothing (or a
// built-in picture's name), adds that built-in picture to the first library of `cast` and names
// it in CastMemberName. A name the cast does not hold raises HostError saying so and what to
// pass (`cast_option`: "--cast FILE", "the cast parameter").
void SupplyBuiltInCast(const Effect& effect, MervoAsset* asset, HostCast& cast,
                       const std::string& cast_option);

}  // namespace host
