// mervo.x32 as a host loads it: its class table, the registration of every asset class, and
// every registered asset's settings and transition through host streams and surfaces. The
// checks cover whichever effects are registered.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/kit/abi_host.h"

namespace {

using testhost::Picture;

// Loaded on first use and shared by the tests of this process. The count of live objects behind
// CanUnloadNow is shared too, so a test has to release what it creates.
abihost::Library& Mervo() {
  static abihost::Library library(MERVO_PLUGIN_PATH);
  return library;
}

// A row's place in the table carries meaning: below 8, even rows are assets and odd rows their
// transitions; row 8 is the registration class. Inserting a row elsewhere than in pairs before the
// last breaks the checks that use kRows[8] and the parity.
struct Row {
  const char* name;
  const char* id;
};

// The class table in registration order; movies store these identifiers.
const Row kRows[] = {{"TMervoWater", "{5E396A67-D318-4D8E-A50D-834CA5CA7AE0}"},
                     {"TMervoWaterTransition", "{8B953E35-6630-4026-86D8-C9D58F9B8361}"},
                     {"TMervoFire", "{2E345882-2D18-474F-8D44-2DF401CA1170}"},
                     {"TMervoFireTransition", "{BC948125-792E-4831-A91E-4B86F0536361}"},
                     {"TMervoWind", "{35EAFA71-8C7C-46E2-8195-E6F8162EB1E2}"},
                     {"TMervoWindTransition", "{66737141-71BE-4390-8D1F-7509A42AAF95}"},
                     {"TMervoEarth", "{CFD48B57-180C-436C-9C38-DF86D7DC98D6}"},
                     {"TMervoEarthTransition", "{F2C78F9D-AA64-4768-AAC7-F4A040A693A4}"},
                     {"TDXRegister", "{73C3DA71-C8D6-44BB-A221-AFB2549094F0}"}};

// Works from what the library reports and not from kRows, so a build with fewer effects still
// passes.
std::vector<MervoClassInfo> AssetClasses() {
  std::vector<MervoClassInfo> assets;
  for (const MervoClassInfo& c : Mervo().Classes()) {
    if (c.kind == MERVO_CLASS_ASSET) assets.push_back(c);
  }
  return assets;
}

// The library tells a host of protocol 2 its version, the project's; an older host's struct,
// which ends before the version, is left alone past its end.
TEST(MervoLibrary, PublishesItsVersionToHostsThatKnowTheField) {
  // The pointer itself is compared after the first call, so a library that wrote even an equal
  // text to the field would be noticed.
  const char* untouched = "untouched";
  MervoLibraryInfo library{};
  library.version = untouched;
  // The size is that of the full struct in both calls; the protocol number alone tells the library
  // which host it is talking to.
  MervoHostServices v1{sizeof(MervoHostServices), 1, nullptr, nullptr};
  ASSERT_EQ(Mervo().GetInterface(&v1, &library), MERVO_S_OK);
  EXPECT_EQ(library.version, untouched);

  MervoHostServices v2{sizeof(MervoHostServices), 2, nullptr, nullptr};
  ASSERT_EQ(Mervo().GetInterface(&v2, &library), MERVO_S_OK);
  ASSERT_NE(library.version, nullptr);
  EXPECT_STREQ(library.version, MERVO_VERSION);
}

TEST(MervoLibrary, ClassTableFollowsTheRegistrationOrder) {
  MervoLibraryInfo library{};
  // A host may pass no services at all and still ask for the library's identity.
  ASSERT_EQ(Mervo().GetInterface(nullptr, &library), MERVO_S_OK);
  // The library's identifier is also the class identifier of its registration class, which is how
  // the next test gets hold of the registrar.
  EXPECT_EQ(abihost::ToString(library.library_id), kRows[8].id);

  // Every entry is a row of the table, in the table's order, effects in pairs, and the
  // registration class last.
  const std::vector<MervoClassInfo> classes = Mervo().Classes();
  ASSERT_FALSE(classes.empty());
  ASSERT_EQ(library.class_count, classes.size());
  size_t row = 0;
  // `row` moves forward and is not reset. Effects that are not registered are skipped over; a
  // class that comes too early or is unknown sends `row` to the end of the table, where the
  // assertion stops before kRows is read out of range.
  for (const MervoClassInfo& c : classes) {
    while (row < std::size(kRows) && std::string(kRows[row].name) != c.name) ++row;
    ASSERT_LT(row, std::size(kRows)) << c.name << " is out of order or unknown";
    EXPECT_EQ(abihost::ToString(c.class_id), kRows[row].id) << c.name;
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.kind, row == 8       ? MERVO_CLASS_REGISTER
                      : row % 2 == 0 ? MERVO_CLASS_ASSET
                                     : MERVO_CLASS_TRANSITION);
  }
  EXPECT_STREQ(classes.back().name, "TDXRegister");
  // Pairs of asset and transition plus the one registration class make an odd count: four effects
  // give 9, one effect gives 3.
  EXPECT_EQ(classes.size() % 2, 1u);

  // Only the entry points are exported.
  EXPECT_EQ(Mervo().Symbol("_Z19MervoLibraryStartupv"), nullptr);
  // These are the mangled names of MervoLibraryStartup() and ClassTable(), C++ functions that a
  // host must not be able to look up.
  EXPECT_EQ(Mervo().Symbol("_Z10ClassTablev"), nullptr);
}

TEST(MervoLibrary, PublishesEveryAssetClass) {
  std::ifstream file(MERVO_ICON_PATH, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration; `{}` is the
  // end-of-file iterator. A file that cannot be opened gives an empty vector, which the next line
  // catches.
  const std::vector<uint8_t> icon((std::istreambuf_iterator<char>(file)), {});
  ASSERT_FALSE(icon.empty());

  MervoRegistrar* registrar = nullptr;
  const MervoGUID library = abihost::GUID(kRows[8].id);
  ASSERT_EQ(Mervo().GetClassObject(&library, nullptr, reinterpret_cast<void**>(&registrar)),
            MERVO_S_OK);
  abihost::Registry registry;
  // The library calls back into `registry` during this call, so the entries are complete when it
  // returns and the registrar can go before they are checked.
  ASSERT_EQ(registrar->vtbl->publish(registrar, &registry), MERVO_S_OK);
  registrar->vtbl->release(registrar);

  const std::vector<MervoClassInfo> assets = AssetClasses();
  // Counted before the loop, because operator[] below adds an empty entry for a class that was not
  // published.
  EXPECT_EQ(registry.entries.size(), assets.size());
  for (const MervoClassInfo& c : assets) {
    SCOPED_TRACE(c.name);
    auto& e = registry.entries[abihost::ToString(c.class_id)];
    const std::string symbol = std::string(c.name).substr(1);  // "TMervoWater" -> "MervoWater"
    EXPECT_EQ(e["symbolString"].text, symbol);
    EXPECT_EQ(e["displayNameString"].text, symbol);
    EXPECT_EQ(e["displayCategoryString"].text, "MervoTransitions");
    EXPECT_EQ(e["actorType"].number, 2);
    EXPECT_EQ(e["assetCaps"].number, 50);
    EXPECT_EQ(e["transitionCaps"].number, 5);
    EXPECT_EQ(e["transitionDefaultDuration"].number, 2000);
    EXPECT_EQ(e["transitionDefaultChunkSize"].number, 0);
    EXPECT_EQ(e["transitionDefaultArea"].number, 0);
    // Integers and Booleans both land in `number`, so the kind has to be checked separately.
    EXPECT_EQ(e["safeForShockwave"].kind, 'b');
    EXPECT_EQ(e["safeForShockwave"].number, 1);
    EXPECT_EQ(e["colorIcon"].bytes, icon);
  }
}

// Plays a host's whole session for each asset: create and name it, save and reload its settings,
// then run its transition from the first frame to the end. Settings are compared as bytes, so the
// test needs no knowledge of an effect's fields.
TEST(MervoLibrary, EveryAssetStoresItsSettingsAndRunsItsTransition) {
  const std::vector<MervoClassInfo> classes = Mervo().Classes();
  for (size_t i = 0; i < classes.size(); ++i) {
    if (classes[i].kind != MERVO_CLASS_ASSET) continue;
    SCOPED_TRACE(classes[i].name);
    abihost::Member member;
    // An asset is given its member and no more; the asset and movie slots are for transitions, as
    // in `run` below.
    MervoCreateParams params{&member, nullptr, nullptr};
    MervoAsset* asset = nullptr;
    ASSERT_EQ(
        Mervo().GetClassObject(&classes[i].class_id, &params, reinterpret_cast<void**>(&asset)),
        MERVO_S_OK);
    ASSERT_EQ(asset->vtbl->init(asset), MERVO_S_OK);
    EXPECT_EQ(member.name, std::string(classes[i].name).substr(1));

    // A host can measure the settings with a stream that stores nothing and then write them for
    // real, so both passes must produce the same number of bytes.
    abihost::CountingStream counter;
    ASSERT_EQ(asset->vtbl->write_settings(asset, &counter), MERVO_S_OK);
    abihost::MemoryStream stream;
    ASSERT_EQ(asset->vtbl->write_settings(asset, &stream), MERVO_S_OK);
    EXPECT_EQ(counter.count, stream.bytes.size());
    // The copy has no member and is not initialised: what it writes back must come from the
    // stream. Writing to `stream` appended, so reading now starts at its first byte.
    MervoAsset* copy = nullptr;
    ASSERT_EQ(
        Mervo().GetClassObject(&classes[i].class_id, nullptr, reinterpret_cast<void**>(&copy)),
        MERVO_S_OK);
    ASSERT_EQ(copy->vtbl->read_settings(copy, &stream), MERVO_S_OK);
    abihost::MemoryStream again;
    ASSERT_EQ(copy->vtbl->write_settings(copy, &again), MERVO_S_OK);
    EXPECT_EQ(again.bytes, stream.bytes);
    copy->vtbl->release(copy);

    // The transition class is the one registered right after the asset class.
    MervoGUID transition_id{};
    ASSERT_EQ(asset->vtbl->get_transition_class(asset, &transition_id), MERVO_S_OK);
    // The next check reads classes[i + 1], so an asset may not be the last class.
    ASSERT_LT(i + 1, classes.size());
    EXPECT_EQ(abihost::ToString(transition_id), abihost::ToString(classes[i + 1].class_id));
    abihost::Movie movie;
    MervoCreateParams run{nullptr, asset, &movie};
    MervoTransition* t = nullptr;
    ASSERT_EQ(Mervo().GetClassObject(&transition_id, &run, reinterpret_cast<void**>(&t)),
              MERVO_S_OK);

    Picture from = testhost::Pattern(32, 24, 3), to = testhost::Pattern(32, 24, 4);
    // The host owns these pixels and the surfaces merely point into them, so the pictures have to
    // outlive the calls. The stage starts out as the old picture, as does the snapshot handed to
    // begin.
    Picture stage = from, snapshot = from;
    MervoSurface snap = abihost::SurfaceOf(snapshot), source = abihost::SurfaceOf(to),
                 target = abihost::SurfaceOf(stage);
    const MervoRect rect{0, 0, 32, 24};
    ASSERT_EQ(t->vtbl->begin(t, &snap, &rect), MERVO_S_OK) << t->vtbl->error_text(t);
    // Neither 0 nor 1, so a step that leaves the flag unwritten fails the check.
    int32_t finished = -1;
    // Start, middle and full length of a run of 2000; the flag must turn to 1 at the last of these
    // and not before.
    for (int32_t elapsed : {0, 1000, 2000}) {
      ASSERT_EQ(t->vtbl->step(t, &source, &target, &rect, elapsed, 2000, &finished), MERVO_S_OK)
          << t->vtbl->error_text(t);
      EXPECT_EQ(finished, elapsed == 2000 ? 1 : 0);
    }
    ASSERT_EQ(t->vtbl->end(t, &source, &target, &rect), MERVO_S_OK);
    // Compared over the whole picture: whatever an effect drew on the way, the new picture is left
    // exactly.
    EXPECT_EQ(stage, to);
    t->vtbl->release(t);
    asset->vtbl->release(asset);
  }
  // Each object made in the loop has been released, so nothing may hold the library any longer.
  EXPECT_EQ(Mervo().CanUnloadNow(), MERVO_S_OK);
}

}  // namespace
