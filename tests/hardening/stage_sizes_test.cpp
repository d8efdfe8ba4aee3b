// Every kind on stages from one pixel to just past a power of two, with valid settings: each
// must run to the end without an error.
#include <gtest/gtest.h>

#include "tests/hardening/hardening_cases.h"

namespace hardening {
namespace {

std::vector<Case> SmallStageCases() {
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1},   {2, 2},     {7, 3},
                                               {33, 33}, {255, 255}, {256, 256}};
  std::vector<Case> cases;
  for (const Kind& kind : AllKinds()) {
    for (const auto& [w, h] : sizes) {
      Case c;
      c.kind = kind;
      c.width = w;
      c.height = h;
      cases.push_back(c);
    }
  }
  return cases;
}

class StageSizes : public ::testing::TestWithParam<Case> {};

TEST_P(StageSizes, RunsToTheEnd) {
  RunAndCheck(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StageSizes, ::testing::ValuesIn(SmallStageCases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace hardening
