// Runs every kind of every effect the way a host does, through the class table: the asset is
// made from its class, set up as a new asset, its settings are set by name, and the transition
// comes from the class the asset names. Each case then checks what must hold under any input:
// the run ends (a step reports the end, or an error ends it cleanly) and the stage shows the new
// picture afterwards.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/classes.h"
#include "tests/support/test_host.h"

namespace hardening {

// One kind of one effect, as the class table describes it.
struct Kind {
  const TDXClass* asset_class = nullptr;
  std::string effect;   // the class name without its first letter: "MervoWater"
  int32_t mode = 0;     // the value of Mode
  std::string caption;  // the dialog's caption of that Mode
};

// Every kind of every registered effect, in registration order.
const std::vector<Kind>& AllKinds();
// True when the effect's asset has a field of that name.
bool HasField(const Kind& kind, const std::string& name);

// The bitmap cast member the asset names ("cast"). Several kinds need one to draw with and end
// with an error without it, so every case has a small one unless it says otherwise.
enum class Cast {
  kSmall,     // 5 x 4, with varied fourth bytes
  kMissing,   // a name the movie does not have
  kEmpty,     // a member whose picture is 0 x 0
  kOnePixel,  // 1 x 1
  kLarge,     // 4096 x 4096
};

struct Case {
  Kind kind;
  int32_t width = 33;
  int32_t height = 33;
  // Integer settings set by name after the asset's own set-up; Mode is set from `kind` first.
  std::vector<std::pair<std::string, int32_t>> fields;
  Cast cast = Cast::kSmall;
  std::vector<int32_t> elapsed = testhost::StepTimes(2000, 30);
  int32_t duration = 2000;
  // Whether an error that ends the run cleanly is acceptable for this input.
  bool may_fail = false;
};

// "Water_Rain2_33x33" and the like: a test name.
std::string CaseName(const Case& c, const std::string& detail = {});
std::ostream& operator<<(std::ostream& out, const Case& c);

// Runs the case and checks it (gtest expectations); answers the run for further checks.
testhost::RunResult RunAndCheck(const Case& c);

}  // namespace hardening
