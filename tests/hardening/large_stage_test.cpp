// Every kind on full-HD and 4K stages. Only three frames are rendered (progress 0, 127 and 255)
// so that the group stays quick enough for every run of the test suite.
#include <gtest/gtest.h>

#include "tests/hardening/hardening_cases.h"

namespace hardening {
namespace {

std::vector<Case> LargeStageCases() {
  const std::pair<int32_t, int32_t> sizes[] = {{1920, 1080}, {4096, 2160}};
  std::vector<Case> cases;
  for (const Kind& kind : AllKinds()) {
    for (const auto& [w, h] : sizes) {
      Case c;
      c.kind = kind;
      c.width = w;
      c.height = h;
      c.elapsed = {0, 0, 1000, 2000};  // the first step only captures the new picture
      cases.push_back(c);
    }
  }
  return cases;
}

class LargeStages : public ::testing::TestWithParam<Case> {};

TEST_P(LargeStages, RunsToTheEnd) {
  const testhost::RunResult run = RunAndCheck(GetParam());
  EXPECT_EQ(run.frames.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LargeStages, ::testing::ValuesIn(LargeStageCases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace hardening
