// The bitmap cast member a transition draws with: missing, empty, a single pixel, or far larger
// than the stage. The kinds that draw with a texture may end with an error when there is no
// usable one; with a picture of any size every kind must reach the end.
#include <gtest/gtest.h>

#include "tests/hardening/hardening_cases.h"

namespace hardening {
namespace {

struct CastCase {
  Case c;
  std::string name;
};

void PrintTo(const CastCase& b, std::ostream* out) {
  *out << b.c;
}

std::vector<CastCase> CastCases() {
  const std::pair<Cast, const char*> casts[] = {{Cast::kMissing, "Missing"},
                                                {Cast::kEmpty, "Empty"},
                                                {Cast::kOnePixel, "OnePixel"},
                                                {Cast::kLarge, "Large"}};
  std::vector<CastCase> cases;
  for (const Kind& kind : AllKinds()) {
    if (!HasField(kind, "CastMemberName")) continue;
    for (const auto& [cast, label] : casts) {
      Case c;
      c.kind = kind;
      c.cast = cast;
      c.may_fail = cast == Cast::kMissing || cast == Cast::kEmpty;
      cases.push_back({c, CaseName(c, label)});
    }
  }
  return cases;
}

class CastMembers : public ::testing::TestWithParam<CastCase> {};

TEST_P(CastMembers, RunToTheEnd) {
  RunAndCheck(GetParam().c);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CastMembers, ::testing::ValuesIn(CastCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace hardening
