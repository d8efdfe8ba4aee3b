/*
 * Turns the plug-in's class table into a list of kinds and runs one case of one kind against a
 * fake movie. AllKinds builds the list once, after starting the library and fixing its clock; the
 * suites take their parameters from it, so this set-up precedes their runs. RunAndCheck makes the
 * asset, sets its fields, adds the cast member, makes the transition and judges the result, in
 * that order.
 */
#include "tests/hardening/hardening_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/rtl/random.h"
#include "plugin/registration.h"

namespace hardening {
namespace {

// Runs repeat exactly: every seeding reads this clock.
uint32_t FixedClock(void*) {
  return 45296789;
}

// Asks a class for its fields on the first lookup and keeps the list, so the returned pointer
// stays valid: when the outer vector grows, the inner vectors move without moving their elements.
const TDXFieldInfo* FindField(const TDXClass& cls, const std::string& name) {
  static std::vector<std::pair<const TDXClass*, std::vector<TDXFieldInfo>>> fields;
  auto it = std::find_if(fields.begin(), fields.end(), [&](auto& e) { return e.first == &cls; });
  if (it == fields.end()) it = fields.insert(fields.end(), {&cls, cls.Fields()});
  for (const TDXFieldInfo& f : it->second) {
    if (f.Name == name) return &f;
  }
  return nullptr;
}

std::vector<Kind> ListKinds() {
  MervoLibraryStartup();
  rtl::SetTimeOfDayClock(&FixedClock, nullptr);
  std::vector<Kind> kinds;
  for (const TDXClassEntry& entry : ClassTable()) {
    if (entry.Class->Kind != TDXClassKind::Asset) continue;
    TDXAssetInfo info;
    entry.Class->GetAssetInfo(*entry.Class, info);
    const TDXFieldInfo* mode = FindField(*entry.Class, "Mode");
    if (!mode) continue;
    // The position of a caption is its Mode value: the third caption gives Mode 2.
    for (size_t i = 0; i < mode->Captions.size(); ++i) {
      kinds.push_back({entry.Class, info.Symbol, int32_t(i), mode->Captions[i]});
    }
  }
  return kinds;
}

std::string Identifier(const std::string& text) {
  std::string id;
  for (char ch : text) {
    // Signs and spaces vanish, so "-1" and "1" would both become "1".
    if (std::isalnum(static_cast<unsigned char>(ch))) id += ch;
  }
  return id;
}

// Built once: copying it into a member is cheap next to drawing it.
const testhost::Picture& LargeCastPicture() {
  static const testhost::Picture picture = testhost::Pattern(4096, 4096, 7);
  return picture;
}

void AddCastMember(testhost::FakeMovie& movie, Cast cast) {
  switch (cast) {
    case Cast::kSmall:
      // The sum goes into all four bytes and two of them are inverted: at (1, 0), 60 gives
      // 0x3C3C3C3C and then 0x3CC33CC3.
      movie.AddBitmap(1, 1, "cast", testhost::MakePicture(5, 4, [](int32_t x, int32_t y) {
                        return uint32_t(x * 60 + y * 50) * 0x01010101u ^ 0x00FF00FFu;
                      }));
      break;
    case Cast::kMissing:
      break;
    case Cast::kEmpty:
      movie.AddBitmap(1, 1, "cast", testhost::Picture(0, 0));
      break;
    case Cast::kOnePixel:
      movie.AddBitmap(1, 1, "cast", testhost::Picture(1, 1, 0x80FF8040u));
      break;
    case Cast::kLarge:
      movie.AddBitmap(1, 1, "cast", LargeCastPicture());
      break;
  }
}

template <class T>
std::unique_ptr<T> Make(TDXObject* object) {
  // Takes ownership either way: an object of another type is deleted and the answer is null, as it
  // is for a null object.
  T* typed = dynamic_cast<T*>(object);
  if (!typed) delete object;
  return std::unique_ptr<T>(typed);
}

}  // namespace

const std::vector<Kind>& AllKinds() {
  static const std::vector<Kind> kinds = ListKinds();
  return kinds;
}

bool HasField(const Kind& kind, const std::string& name) {
  return FindField(*kind.asset_class, name) != nullptr;
}

std::string CaseName(const Case& c, const std::string& detail) {
  std::string name = c.kind.effect.substr(std::string("Mervo").size());
  name.append("_").append(Identifier(c.kind.caption));
  name.append("_").append(std::to_string(c.width)).append("x").append(std::to_string(c.height));
  if (!detail.empty()) name.append("_").append(Identifier(detail));
  return name;
}

std::ostream& operator<<(std::ostream& out, const Case& c) {
  out << c.kind.effect << " \"" << c.kind.caption << "\" on " << c.width << " x " << c.height;
  for (const auto& [field, value] : c.fields) out << ", " << field << " " << value;
  out << ", duration " << c.duration << ", elapsed";
  for (int32_t e : c.elapsed) out << " " << e;
  return out;
}

testhost::RunResult RunAndCheck(const Case& c) {
  // Declared before the asset, as the movie is before the transition: locals are destroyed in
  // reverse order, so each outlives the object that was given its address.
  testhost::FakeMember holder;  // the cast member that holds the asset
  auto asset = Make<TDXAsset>(c.kind.asset_class->Create(nullptr));
  if (!asset) {
    ADD_FAILURE() << c.kind.effect << " makes no asset";
    return {};
  }
  asset->SetClass(c.kind.asset_class);
  asset->SetMember(&holder);
  EXPECT_TRUE(asset->InitAsset());
  EXPECT_TRUE(asset->SetIntField("Mode", c.kind.mode));
  // Set after Mode, so a case that lists Mode among its fields replaces the kind's own value.
  for (const auto& [field, value] : c.fields) {
    EXPECT_TRUE(asset->SetIntField(field, value)) << field;
  }

  testhost::FakeMovie movie;
  if (HasField(c.kind, "CastMemberName")) {
    EXPECT_TRUE(asset->SetStringField("CastMemberName", "cast"));
  }
  AddCastMember(movie, c.cast);

  TDXTransitionInfo info;
  c.kind.asset_class->GetTransitionInfo(info);
  auto transition = Make<TDXTransition>(info.TransitionClass->Create(asset.get()));
  if (!transition) {
    ADD_FAILURE() << c.kind.effect << " makes no transition";
    return {};
  }
  transition->SetMovie(&movie);

  const testhost::Picture from = testhost::Pattern(c.width, c.height, 1);
  const testhost::Picture to = testhost::Pattern(c.width, c.height, 2);
  testhost::RunResult run = testhost::RunTransition(*transition, from, to, c.elapsed, c.duration);
  // may_fail excuses the error alone; the end and the new picture are still checked below.
  if (!c.may_fail) {
    EXPECT_EQ(run.error, "") << "the run failed";
  }
  // A run without an error has to report the end in its last step; one with no steps at all fails.
  const bool ended = !run.error.empty() || (!run.finished.empty() && run.finished.back());
  EXPECT_TRUE(ended) << "no step reported the end";
  EXPECT_TRUE(run.final_stage == to) << "the stage does not show the new picture";
  return run;
}

}  // namespace hardening
