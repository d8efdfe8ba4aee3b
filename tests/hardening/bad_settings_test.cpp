// Settings outside the ranges the dialogs offer, as a stored movie or a host setting fields by
// name can give them. The run may end with an error, but it must end cleanly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/hardening/hardening_cases.h"

namespace hardening {
namespace {

using Fields = std::vector<std::pair<std::string, int32_t>>;

std::string Describe(const Fields& fields) {
  std::string text;
  for (const auto& [name, value] : fields) {
    text += name + (value < 0 ? "Minus" : "") + std::to_string(std::abs(int64_t(value)));
  }
  return text;
}

// The bad values of each field, tried one field at a time; several Earth ones also together.
const std::pair<const char*, std::vector<int32_t>> kBadValues[] = {
    {"Direction", {-1, 8, 1000}},       {"Size", {0, -5, 1000}},
    {"SizeX", {0, 1, 51, 200}},         {"SizeY", {0, 1, 51, 200}},
    {"Deformation", {-10, 101, 10000}},
};

// Colours with a top byte set; a start colour of only a top byte is not "no custom colours".
const Fields kBadColors[] = {
    {{"StartColor", int32_t(0xFF0000FFu)}, {"EndColor", int32_t(0x8000FF00u)}},
    {{"StartColor", int32_t(0x01000000u)}, {"EndColor", 0}},
    {{"StartColor", 0}, {"EndColor", int32_t(0xFF000000u)}},
};

const Fields kBadPieceGrids[] = {
    {{"SizeX", 200}, {"SizeY", 200}},
    {{"SizeX", 0}, {"SizeY", 0}},
    {{"SizeX", 51}, {"SizeY", 200}, {"Deformation", 10000}},
};

std::vector<Fields> BadSettingsOf(const Kind& kind) {
  std::vector<Fields> all;
  for (const auto& [name, values] : kBadValues) {
    if (!HasField(kind, name)) continue;
    for (int32_t v : values) all.push_back({{name, v}});
  }
  if (HasField(kind, "StartColor"))
    all.insert(all.end(), std::begin(kBadColors), std::end(kBadColors));
  if (HasField(kind, "SizeX")) {
    all.insert(all.end(), std::begin(kBadPieceGrids), std::end(kBadPieceGrids));
  }
  // A Mode outside the kinds is the same input whatever the kind: tried once per effect.
  if (kind.mode == 0) {
    all.push_back({{"Mode", -1}});
    all.push_back({{"Mode", 99}});
  }
  return all;
}

struct BadCase {
  Case c;
  std::string name;
};

void PrintTo(const BadCase& b, std::ostream* out) {
  *out << b.c;
}

std::vector<BadCase> BadSettingsCases() {
  const std::pair<int32_t, int32_t> sizes[] = {{7, 3}, {40, 30}};
  std::vector<BadCase> cases;
  for (const Kind& kind : AllKinds()) {
    for (const Fields& fields : BadSettingsOf(kind)) {
      for (const auto& [w, h] : sizes) {
        Case c;
        c.kind = kind;
        c.width = w;
        c.height = h;
        c.fields = fields;
        c.may_fail = true;
        cases.push_back({c, CaseName(c, Describe(fields))});
      }
    }
  }
  return cases;
}

class BadSettings : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSettings, EndCleanly) {
  RunAndCheck(GetParam().c);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BadSettings, ::testing::ValuesIn(BadSettingsCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace hardening
