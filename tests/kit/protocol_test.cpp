// The protocol end to end on a small plug-in built from the kit (test_plugin.x32), whose
// outputs can be worked out by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/dib/dib.h"
#include "tests/kit/abi_host.h"

namespace {

using abihost::GUID;
using testhost::Picture;

// These must equal the identifiers compiled into the test plug-in. The third serves both as the
// library's identifier and as the class identifier of its registration class.
const MervoGUID kAssetId = GUID("{11111111-2222-3333-4444-555555555555}");
const MervoGUID kTransitionId = GUID("{66666666-7777-8888-9999-AAAAAAAAAAAA}");
const MervoGUID kLibraryId = GUID("{BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF}");

// One instance for the tests that do not make a copy of their own. CanUnloadNow looks at objects
// left by any of them, so a leak in one test can show up as a failure in another.
abihost::Library& Plugin() {
  static abihost::Library library(TEST_PLUGIN_PATH);
  return library;
}

// Objects the host holds, released at the end of the scope.
struct AssetRef {
  // Filled in by GetClassObject through its address. A test that releases the object early has to
  // set this back to null, or the destructor releases it a second time.
  MervoAsset* p = nullptr;
  ~AssetRef() {
    if (p) p->vtbl->release(p);
  }
  MervoAsset* operator->() const { return p; }
};
struct TransitionRef {
  MervoTransition* p = nullptr;
  ~TransitionRef() {
    if (p) p->vtbl->release(p);
  }
  MervoTransition* operator->() const { return p; }
};

// The asset comes back without init having been called. Tests that rely on the default settings
// call it themselves, and the others go on without it.
AssetRef NewAsset(abihost::Member* member = nullptr) {
  MervoCreateParams params{member, nullptr, nullptr};
  AssetRef asset;
  EXPECT_EQ(Plugin().GetClassObject(&kAssetId, &params, reinterpret_cast<void**>(&asset.p)),
            MERVO_S_OK);
  return asset;
}

// Goes the way a host does: the asset names its transition class, and the transition is then
// created with that asset in its parameters. Without a movie the run has nowhere to look up a
// member's picture.
TransitionRef NewTransition(MervoAsset* asset, abihost::Movie* movie = nullptr) {
  MervoGUID id{};
  EXPECT_EQ(asset->vtbl->get_transition_class(asset, &id), MERVO_S_OK);
  EXPECT_EQ(id, kTransitionId);
  MervoCreateParams params{nullptr, asset, movie};
  TransitionRef t;
  EXPECT_EQ(Plugin().GetClassObject(&id, &params, reinterpret_cast<void**>(&t.p)), MERVO_S_OK);
  return t;
}

// The odd start value makes a field that was not written easy to recognise in a failure message.
int32_t IntField(MervoAsset* asset, const char* name) {
  int32_t value = -12345;
  EXPECT_EQ(asset->vtbl->get_int_field(asset, name, &value), MERVO_S_OK) << name;
  return value;
}

// Copies the text into a string of its own, so the result does not depend on how long the library
// keeps the pointer valid.
std::string StringField(MervoAsset* asset, const char* name) {
  const char* value = nullptr;
  EXPECT_EQ(asset->vtbl->get_string_field(asset, name, &value), MERVO_S_OK) << name;
  return value ? value : "<null>";
}

TEST(KitProtocol, ListsItsClassesAndIdentity) {
  MervoHostServices services{sizeof(MervoHostServices), MERVO_PROTOCOL_VERSION, nullptr, nullptr};
  MervoLibraryInfo library{};
  ASSERT_EQ(Plugin().GetInterface(&services, &library), MERVO_S_OK);
  EXPECT_EQ(library.protocol_version, MERVO_PROTOCOL_VERSION);
  EXPECT_EQ(library.library_id, kLibraryId);
  EXPECT_EQ(library.class_count, 3u);

  const std::vector<MervoClassInfo> classes = Plugin().Classes();
  ASSERT_EQ(classes.size(), 3u);
  EXPECT_STREQ(classes[0].name, "TKitTestAsset");
  EXPECT_EQ(classes[0].kind, MERVO_CLASS_ASSET);
  EXPECT_EQ(classes[0].class_id, kAssetId);
  EXPECT_STREQ(classes[1].name, "TKitTestTransition");
  EXPECT_EQ(classes[1].kind, MERVO_CLASS_TRANSITION);
  EXPECT_EQ(classes[2].kind, MERVO_CLASS_REGISTER);
  EXPECT_EQ(classes[2].class_id, kLibraryId);
  for (const MervoClassInfo& c : classes) EXPECT_EQ(c.flags, 0u);

  // Bad calls are told apart: a missing result pointer or a struct too short to hold its fields is
  // an invalid argument, while a well-formed struct with protocol 0 is a version error.
  EXPECT_EQ(Plugin().GetClassInfo(0, nullptr), MERVO_E_INVALID_ARG);
  MervoHostServices old_host{sizeof(MervoHostServices), 0, nullptr, nullptr};
  EXPECT_EQ(Plugin().GetInterface(&old_host, &library), MERVO_E_VERSION);
  MervoHostServices short_struct{4, MERVO_PROTOCOL_VERSION, nullptr, nullptr};
  EXPECT_EQ(Plugin().GetInterface(&short_struct, &library), MERVO_E_INVALID_ARG);
}

// The context is the test's own variable, so a test moves the clock by assigning to it.
uint32_t MERVO_CALL FixedClock(void* context) {
  return *static_cast<uint32_t*>(context);
}

// A copy of the test library, loaded: a fresh instance, whose first call is the test's.
struct FreshLibrary {
  // dlopen gives back the instance already loaded when asked for the same file again, so a fresh
  // start needs a file of its own. The stem keeps the tests apart and the process number keeps
  // parallel runs apart.
  explicit FreshLibrary(const std::string& stem)
      : path(std::filesystem::temp_directory_path() /
             (stem + "_" + std::to_string(::getpid()) + ".x32")),
        copied(std::filesystem::copy_file(TEST_PLUGIN_PATH, path,
                                          std::filesystem::copy_options::overwrite_existing)),
        library(path.string()) {}
  // This body runs before `library` is destroyed, so the file goes while it is still loaded. POSIX
  // allows that: the contents last until the library is unmapped.
  ~FreshLibrary() { std::filesystem::remove(path); }
  // Members are initialised in the order they are declared: the path, then the copy, then the
  // load. Moving `library` up would load a file that is not there yet.
  std::filesystem::path path;
  bool copied;
  abihost::Library library;
};

TEST(KitProtocol, FirstCallSeedsTheGeneratorFromTheHostClock) {
  {
    FreshLibrary copy("kit_seed");
    abihost::Library& fresh = copy.library;
    uint32_t now = 45296789;  // 12:34:56.789
    MervoHostServices services{sizeof(MervoHostServices), MERVO_PROTOCOL_VERSION, FixedClock, &now};
    // A host that wants no library details may pass null for them and still connect, which is what
    // seeds the generator.
    ASSERT_EQ(fresh.GetInterface(&services, nullptr), MERVO_S_OK);
    now = 1;  // a later connection does not seed again
    ASSERT_EQ(fresh.GetInterface(&services, nullptr), MERVO_S_OK);
    MervoAsset* asset = nullptr;
    ASSERT_EQ(fresh.GetClassObject(&kAssetId, nullptr, reinterpret_cast<void**>(&asset)),
              MERVO_S_OK);
    EXPECT_EQ(IntField(asset, "Seed"), 45296789);
    // Released before the block ends, since leaving it unloads the library whose code the release
    // runs.
    asset->vtbl->release(asset);
  }
}

TEST(KitProtocol, ResettingTheGeneratorSeedsItAsTheStartUpDid) {
  {
    FreshLibrary copy("kit_reset");
    abihost::Library& fresh = copy.library;
    // Looked up by name because it is not among the entry points that Library binds.
    const auto reset =
        reinterpret_cast<MervoDllResetGeneratorFn>(fresh.Symbol("DllResetGenerator"));
    ASSERT_NE(reset, nullptr);
    // Makes a new asset for each reading and releases it at once, so that none is left when `copy`
    // unloads the library.
    const auto seed = [&] {
      MervoAsset* asset = nullptr;
      EXPECT_EQ(fresh.GetClassObject(&kAssetId, nullptr, reinterpret_cast<void**>(&asset)),
                MERVO_S_OK);
      const int32_t value = IntField(asset, "Seed");
      asset->vtbl->release(asset);
      return value;
    };
    // As the first call, the reset is the start-up seeding: a later first connection keeps it.
    ASSERT_EQ(reset(86400000u + 250), MERVO_S_OK);  // the clock's value within a day
    uint32_t now = 45296789;
    MervoHostServices services{sizeof(MervoHostServices), MERVO_PROTOCOL_VERSION, FixedClock, &now};
    ASSERT_EQ(fresh.GetInterface(&services, nullptr), MERVO_S_OK);
    // The clock offered by the connection read 45296789; seeing 250 shows that the connection did
    // not seed again.
    EXPECT_EQ(seed(), 250);
    // Unlike a later connection, a later reset does seed again.
    ASSERT_EQ(reset(7), MERVO_S_OK);
    EXPECT_EQ(seed(), 7);
  }
}

TEST(KitProtocol, PublishesRegistryEntriesOfAssetClassesOnly) {
  MervoRegistrar* registrar = nullptr;
  ASSERT_EQ(Plugin().GetClassObject(&kLibraryId, nullptr, reinterpret_cast<void**>(&registrar)),
            MERVO_S_OK);
  abihost::Registry registry;
  ASSERT_EQ(registrar->vtbl->publish(registrar, &registry), MERVO_S_OK);
  registrar->vtbl->release(registrar);

  // Checked before the lookup below, which would itself add an entry if this class were missing.
  ASSERT_EQ(registry.entries.size(), 1u);
  auto& e = registry.entries[abihost::ToString(kAssetId)];
  EXPECT_EQ(e["symbolString"].text, "KitTestAsset");
  EXPECT_EQ(e["displayNameString"].text, "KitTestAsset");
  EXPECT_EQ(e["displayCategoryString"].text, "MervoTransitions");
  struct Expected {
    const char* key;
    char kind;
    int32_t value;
  };
  // Flag 1 alone: its bit 4 and the transition asset's 32; the default area counts because
  // capability A is set.
  const Expected integers[] = {{"actorType", 'i', 2},
                               {"assetCaps", 'i', 36},
                               {"transitionCaps", 'i', 5},
                               {"transitionDefaultChunkSize", 'i', 7},
                               {"transitionDefaultArea", 'i', 1},
                               {"transitionDefaultDuration", 'i', 1000},
                               {"safeForShockwave", 'b', 1}};
  // The kind is compared as well as the number, since a Boolean published as an integer would
  // carry the same 1.
  for (const Expected& x : integers) {
    EXPECT_EQ(e[x.key].kind, x.kind) << x.key;
    EXPECT_EQ(e[x.key].number, x.value) << x.key;
  }
  // No icon named: the kit's own, a 16 x 16 picture of 16 colours.
  const std::vector<uint8_t>& icon = e["colorIcon"].bytes;
  const dib::Image image = dib::DecodeBMPFile(icon.data(), icon.size());
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 16);
  EXPECT_EQ(image.bits_per_pixel, 4);
}

TEST(KitProtocol, DescribesTheSettingsOfAssetClasses) {
  MervoFieldInfo field{};
  ASSERT_EQ(Plugin().GetClassForm(&kAssetId, 0, &field), MERVO_S_OK);
  EXPECT_STREQ(field.name, "Mode");
  EXPECT_EQ(field.type, MERVO_FIELD_INTEGER);
  EXPECT_EQ(field.max, 3);
  // One caption for each value from 0 to 3. The tests below use these modes: 1 fails in begin, 2
  // fails in a step and 3 fails in the dialog.
  ASSERT_EQ(field.caption_count, 4u);
  EXPECT_STREQ(field.captions[2], "Fail step");
  ASSERT_EQ(Plugin().GetClassForm(&kAssetId, 1, &field), MERVO_S_OK);
  EXPECT_STREQ(field.name, "CastMemberName");
  EXPECT_EQ(field.type, MERVO_FIELD_STRING);
  // `field` still held the four captions of "Mode", so these two checks also show that the call
  // overwrites what an earlier one left.
  EXPECT_EQ(field.caption_count, 0u);
  EXPECT_EQ(field.captions, nullptr);
  // Fields are numbered without gaps, so a host can walk them until the first MERVO_E_NOT_FOUND. A
  // transition class has none to describe.
  EXPECT_EQ(Plugin().GetClassForm(&kAssetId, 2, &field), MERVO_E_NOT_FOUND);
  EXPECT_EQ(Plugin().GetClassForm(&kTransitionId, 0, &field), MERVO_E_NOT_FOUND);
}

TEST(KitProtocol, SettingsRoundTripWithTheSameByteCountOnEveryStream) {
  abihost::Member member;
  AssetRef asset = NewAsset(&member);
  ASSERT_EQ(asset->vtbl->init(asset.p), MERVO_S_OK);
  EXPECT_EQ(member.name, "KitTestAsset");
  ASSERT_EQ(asset->vtbl->set_int_field(asset.p, "Mode", 2), MERVO_S_OK);
  ASSERT_EQ(asset->vtbl->set_string_field(asset.p, "CastMemberName", "abc"), MERVO_S_OK);
  // The field exists but holds a string; asking for it with the wrong type counts as not found.
  EXPECT_EQ(asset->vtbl->set_int_field(asset.p, "CastMemberName", 1), MERVO_E_NOT_FOUND);
  EXPECT_NE(std::string(asset->vtbl->error_text(asset.p)), "");

  abihost::CountingStream counter;
  ASSERT_EQ(asset->vtbl->write_settings(asset.p, &counter), MERVO_S_OK);
  abihost::MemoryStream stream;
  ASSERT_EQ(asset->vtbl->write_settings(asset.p, &stream), MERVO_S_OK);
  uint32_t size = 0;
  ASSERT_EQ(asset->vtbl->settings_size(asset.p, &size), MERVO_S_OK);
  // Little-endian: a four-byte 1, the mode in four bytes, the length of the name in two, then its
  // characters with no terminator. 4 + 4 + 2 + 3 = 13 bytes.
  const std::vector<uint8_t> expected = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 'a', 'b', 'c'};
  EXPECT_EQ(stream.bytes, expected);
  EXPECT_EQ(counter.count, expected.size());
  EXPECT_EQ(size, expected.size());

  // Neither a member nor init, so both values must have come from the stream.
  AssetRef copy = NewAsset();
  ASSERT_EQ(copy->vtbl->read_settings(copy.p, &stream), MERVO_S_OK);
  EXPECT_EQ(IntField(copy.p, "Mode"), 2);
  EXPECT_EQ(StringField(copy.p, "CastMemberName"), "abc");
}

TEST(KitProtocol, StreamFailuresBecomeStreamErrors) {
  AssetRef asset = NewAsset();
  asset->vtbl->init(asset.p);

  // Runs out after the mode: the mode read so far is kept.
  abihost::MemoryStream short_stream({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 'a'});
  EXPECT_EQ(asset->vtbl->read_settings(asset.p, &short_stream), MERVO_E_STREAM);
  EXPECT_STREQ(asset->vtbl->error_text(asset.p), "Could not read from stream");
  EXPECT_EQ(IntField(asset.p, "Mode"), 2);
  // The length promised 3 characters and 1 was there. The name is replaced as a whole or not at
  // all, so the default from init remains.
  EXPECT_EQ(StringField(asset.p, "CastMemberName"), "drop");

  abihost::MemoryStream full;
  // Room for the first four-byte value but not for all of the mode that follows.
  full.limit = 6;
  EXPECT_EQ(asset->vtbl->write_settings(asset.p, &full), MERVO_E_STREAM);
  EXPECT_STREQ(asset->vtbl->error_text(asset.p), "Could not write to stream");

  // A string whose length does not fit in its word is refused before its length is written.
  ASSERT_EQ(
      asset->vtbl->set_string_field(asset.p, "CastMemberName", std::string(65536, 'x').c_str()),
      MERVO_S_OK);
  abihost::MemoryStream refused;
  EXPECT_EQ(asset->vtbl->write_settings(asset.p, &refused), MERVO_E_STREAM);
  EXPECT_NE(std::string(asset->vtbl->error_text(asset.p)).find("65535"), std::string::npos);
  // The two four-byte values had already gone out when the name was refused; no part of the length
  // word follows them.
  EXPECT_EQ(refused.bytes.size(), 8u);
  uint32_t size = 0;
  // Measuring fails just as writing does, so a host learns of the problem before it sets memory
  // aside.
  EXPECT_EQ(asset->vtbl->settings_size(asset.p, &size), MERVO_E_STREAM);

  ASSERT_EQ(
      asset->vtbl->set_string_field(asset.p, "CastMemberName", std::string(65535, 'x').c_str()),
      MERVO_S_OK);
  abihost::MemoryStream longest;
  EXPECT_EQ(asset->vtbl->write_settings(asset.p, &longest), MERVO_S_OK);
  // 65535 is the largest length that two bytes hold: 8 + 2 + 65535 = 65545 bytes.
  EXPECT_EQ(longest.bytes.size(), 8u + 2 + 65535);
}

// The host's side of a run: an old and a new picture of 8 x 2 pixels and the stage that the
// transition draws on. Tests call Begin, then Step with rising times, then End, and compare the
// stage after each.
struct Stage {
  Picture from = testhost::Pattern(8, 2, 1);
  Picture to = testhost::Pattern(8, 2, 2);
  // Copied from `from`, so it has to be declared after it.
  Picture stage = from;
  MervoRect rect{0, 0, 8, 2};

  MervoResult Begin(MervoTransition* t) {
    // The snapshot is gone when Begin returns, so a transition that needs the old picture in later
    // steps must have taken its own copy.
    Picture snapshot = stage;
    MervoSurface s = abihost::SurfaceOf(snapshot);
    return t->vtbl->begin(t, &s, &rect);
  }
  MervoResult Step(MervoTransition* t, int32_t elapsed, int32_t& finished) {
    MervoSurface source = abihost::SurfaceOf(to), target = abihost::SurfaceOf(stage);
    // The run's length is fixed at 1000, so `elapsed` reads as thousandths of the run.
    return t->vtbl->step(t, &source, &target, &rect, elapsed, 1000, &finished);
  }
  MervoResult End(MervoTransition* t) {
    MervoSurface source = abihost::SurfaceOf(to), target = abihost::SurfaceOf(stage);
    return t->vtbl->end(t, &source, &target, &rect);
  }
  // The old picture with columns below `edge` from the new one.
  Picture Wiped(int32_t edge) const {
    return testhost::MakePicture(
        8, 2, [&](int32_t x, int32_t y) { return x < edge ? to.At(x, y) : from.At(x, y); });
  }
};

TEST(KitProtocol, RunsATransitionOnHostSurfaces) {
  abihost::Movie movie;
  Picture drop(2, 2, 0x00123456);
  // Registered under "drop", the name that init puts into CastMemberName, so the transition finds
  // it through the movie.
  abihost::Member& member = movie.AddBitmap(1, 1, "drop", drop);
  AssetRef asset = NewAsset();
  asset->vtbl->init(asset.p);
  TransitionRef t = NewTransition(asset.p, &movie);
  Stage s;
  int32_t finished = -1;
  ASSERT_EQ(s.Begin(t.p), MERVO_S_OK);
  EXPECT_EQ(member.leases, 0);  // the picture went back to the host

  ASSERT_EQ(s.Step(t.p, 0, finished), MERVO_S_OK);  // captures the new picture, draws nothing
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(s.stage, s.from);

  ASSERT_EQ(s.Step(t.p, 500, finished), MERVO_S_OK);  // progress 127: 127 * 8 / 255 = 3 columns
  EXPECT_EQ(finished, 0);
  Picture expected = s.Wiped(3);
  expected.At(0, 0) = 0x00123456;  // the member's picture, unpacked from its DIB
  EXPECT_EQ(s.stage, expected);

  ASSERT_EQ(s.Step(t.p, 1000, finished), MERVO_S_OK);
  EXPECT_EQ(finished, 1);
  // Spoils one pixel of a finished frame, so that End has to draw the new picture itself to pass.
  s.stage.At(3, 1) = 0;  // whatever the last frame showed, the end shows the new picture
  ASSERT_EQ(s.End(t.p), MERVO_S_OK);
  EXPECT_EQ(s.stage, s.to);
}

TEST(KitProtocol, AnErrorInAStepEndsTheRunCleanly) {
  AssetRef asset = NewAsset();
  asset->vtbl->init(asset.p);
  asset->vtbl->set_int_field(asset.p, "Mode", 2);
  {
    // The inner block releases the transition before the unload check after it.
    TransitionRef t = NewTransition(asset.p);
    Stage s;
    int32_t finished = -1;
    ASSERT_EQ(s.Begin(t.p), MERVO_S_OK);
    ASSERT_EQ(s.Step(t.p, 0, finished), MERVO_S_OK);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(s.Step(t.p, 500, finished), MERVO_E_FAIL);
    // A failed step also reports the run as finished, so a host that loops on the flag stops and
    // goes on to End.
    EXPECT_EQ(finished, 1);
    EXPECT_STREQ(t->vtbl->error_text(t.p), "The test frame failed");
    EXPECT_EQ(s.stage, s.from);  // the stage keeps the last frame drawn
    ASSERT_EQ(s.End(t.p), MERVO_S_OK);
    EXPECT_EQ(s.stage, s.to);
    // A call that succeeds clears the text left by the failed step.
    EXPECT_STREQ(t->vtbl->error_text(t.p), "");
  }
  asset->vtbl->release(asset.p);
  // Cleared because the release above was the one this reference owed.
  asset.p = nullptr;
  EXPECT_EQ(Plugin().CanUnloadNow(), MERVO_S_OK);
}

TEST(KitProtocol, AnErrorInBeginLetsTheHostEndTheRun) {
  AssetRef asset = NewAsset();
  asset->vtbl->set_int_field(asset.p, "Mode", 1);
  TransitionRef t = NewTransition(asset.p);
  Stage s;
  EXPECT_EQ(s.Begin(t.p), MERVO_E_FAIL);
  EXPECT_STREQ(t->vtbl->error_text(t.p), "The test run could not start");
  // Ending works even though begin failed and no step ran, so the host can take the same way out
  // in either case.
  ASSERT_EQ(s.End(t.p), MERVO_S_OK);
  EXPECT_EQ(s.stage, s.to);
}

TEST(KitProtocol, RefusesObjectsThatDoNotFit) {
  // A value that is not null, so the check for null shows that a refused call clears the result.
  void* object = reinterpret_cast<void*>(1);
  const MervoGUID unknown = GUID("{00000000-0000-0000-0000-000000000001}");
  EXPECT_EQ(Plugin().GetClassObject(&unknown, nullptr, &object), MERVO_E_NOT_FOUND);
  EXPECT_EQ(object, nullptr);
  MervoCreateParams no_asset{};
  EXPECT_EQ(Plugin().GetClassObject(&kTransitionId, &no_asset, &object), MERVO_E_INVALID_ARG);
  // An asset that did not come from this library. Its table pointer is null, so the refusal must
  // come without a call through it.
  MervoAsset foreign{nullptr};
  MervoCreateParams wrong{nullptr, &foreign, nullptr};
  EXPECT_EQ(Plugin().GetClassObject(&kTransitionId, &wrong, &object), MERVO_E_INVALID_ARG);

  AssetRef asset = NewAsset();
  TransitionRef t = NewTransition(asset.p);
  Stage s;
  // The size and the row length of 8 * 4 = 32 bytes are right; the missing pixels are the one
  // thing wrong.
  MervoSurface bad{nullptr, 8, 2, 32};
  EXPECT_EQ(t->vtbl->begin(t.p, &bad, &s.rect), MERVO_E_INVALID_ARG);
  // Here the pixels are there but a row of 8 needs 32 bytes and the surface claims 16.
  MervoSurface narrow{reinterpret_cast<uint8_t*>(s.stage.pixels.data()), 8, 2, 16};
  int32_t finished = 0;
  EXPECT_EQ(t->vtbl->step(t.p, &narrow, &narrow, &s.rect, 0, 1000, &finished), MERVO_E_INVALID_ARG);
  // It went in as 0: a refused step reports the run as finished, as a failed one does.
  EXPECT_EQ(finished, 1);
}

TEST(KitProtocol, ATransitionKeepsItsAssetAlive) {
  AssetRef asset = NewAsset();
  asset->vtbl->init(asset.p);
  TransitionRef t = NewTransition(asset.p);
  asset->vtbl->release(asset.p);
  asset.p = nullptr;
  // The host has let go of the asset, but the transition still holds it, so the library must not
  // be unloaded yet.
  EXPECT_EQ(Plugin().CanUnloadNow(), MERVO_S_FALSE);
  Stage s;
  int32_t finished = 0;
  ASSERT_EQ(s.Begin(t.p), MERVO_S_OK);
  ASSERT_EQ(s.Step(t.p, 0, finished), MERVO_S_OK);
  ASSERT_EQ(s.Step(t.p, 1000, finished), MERVO_S_OK);
  // No End here: the step at full length has already left the new picture on the stage.
  EXPECT_EQ(s.stage, s.to);
  t->vtbl->release(t.p);
  t.p = nullptr;
  // Releasing the transition lets go of the asset too, its last holder being gone.
  EXPECT_EQ(Plugin().CanUnloadNow(), MERVO_S_OK);
}

TEST(KitProtocol, DrawsTheThumbnailOverTheWholeRectangle) {
  AssetRef asset = NewAsset();
  // A colour the thumbnail is not expected to use, top byte included, so that any pixel drawn
  // differs from it.
  const uint32_t kUntouched = 0xAB0000FF;
  Picture target(50, 40, kUntouched);
  MervoSurface surface = abihost::SurfaceOf(target);
  const MervoRect rect{5, 5, 45, 35};
  ASSERT_EQ(asset->vtbl->draw_thumbnail(asset.p, &surface, &rect), MERVO_S_OK);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 50; ++x) {
      // Right and bottom are exclusive: columns 5 to 44 and rows 5 to 34 must all change, and the
      // border around them must not.
      const bool inside = x >= 5 && x < 45 && y >= 5 && y < 35;
      ASSERT_EQ(target.At(x, y) != kUntouched, inside) << x << "," << y;
    }
  }
}

// The form's table reads controls by number but acts on them by name; this joins the two. A name
// that is not on the form gives -1.
int32_t ControlIndex(MervoForm* form, const char* name) {
  for (uint32_t i = 0; i < form->vtbl->control_count(form); ++i) {
    MervoControlInfo info{};
    form->vtbl->get_control(form, i, &info);
    if (std::string(info.name) == name) return int32_t(i);
  }
  return -1;
}

// Describes the control as it is at the time of the call. After an action it has to be asked for
// again, as the host body below does.
MervoControlInfo Control(MervoForm* form, const char* name) {
  MervoControlInfo info{};
  EXPECT_EQ(form->vtbl->get_control(form, uint32_t(ControlIndex(form, name)), &info), MERVO_S_OK);
  return info;
}

TEST(KitProtocol, TheHostShowsTheDialogThroughTheFormTable) {
  AssetRef asset = NewAsset();
  asset->vtbl->init(asset.p);
  abihost::FormHost host;
  // Runs inside edit_settings, while the dialog is open. A failed ASSERT leaves just this lambda,
  // so edit_settings still returns and the checks after it still run.
  host.body = [](MervoForm* form) {
    MervoFormInfo info{};
    ASSERT_EQ(form->vtbl->get_info(form, &info), MERVO_S_OK);
    EXPECT_STREQ(info.caption, "Kit Test");
    EXPECT_STREQ(info.border_style, "bsDialog");
    EXPECT_EQ(info.modal_result, MERVO_MODAL_NONE);

    const MervoControlInfo wipe = Control(form, "RbWipe");
    EXPECT_EQ(wipe.kind, MERVO_CONTROL_RADIO_BUTTON);
    EXPECT_EQ(wipe.checked, 1);
    const MervoControlInfo combo = Control(form, "CbKind");
    EXPECT_EQ(combo.parent, ControlIndex(form, "Panel1"));
    // The control's own flag and what a person can do with it differ: the combo box is enabled,
    // but the disabled Panel1 around it blocks input.
    EXPECT_EQ(combo.enabled, 1);
    EXPECT_EQ(combo.can_receive_input, 0);  // its panel is disabled
    ASSERT_EQ(combo.item_count, 2u);
    const char* item = nullptr;
    ASSERT_EQ(form->vtbl->get_item(form, uint32_t(ControlIndex(form, "CbKind")), 1, &item),
              MERVO_S_OK);
    EXPECT_STREQ(item, "Two");
    EXPECT_EQ(Control(form, "BtOk").button_kind, MERVO_BUTTON_OK);

    // What a person could not do is refused, with a reason.
    EXPECT_EQ(form->vtbl->select_item(form, "CbKind", 0), MERVO_E_REFUSED);
    EXPECT_NE(std::string(form->vtbl->error_text(form)), "");
    // A control that exists but takes no text is refused, whereas a name that is not on the form
    // is not found.
    EXPECT_EQ(form->vtbl->type_text(form, "RbWipe", "x"), MERVO_E_REFUSED);
    EXPECT_EQ(form->vtbl->click(form, "Nothing"), MERVO_E_NOT_FOUND);
    EXPECT_EQ(form->vtbl->apply_action(form, "Nothing=1"), MERVO_E_NOT_FOUND);
    EXPECT_EQ(form->vtbl->apply_action(form, "RbWipe=maybe"), MERVO_E_INVALID_ARG);

    EXPECT_EQ(form->vtbl->type_text(form, "EdName", "splash"), MERVO_S_OK);
    EXPECT_STREQ(Control(form, "EdName").text, "splash");
    // Actions are text, "control=value" or a bare word such as "ok". Checking one radio button
    // clears the other, as the next check shows.
    EXPECT_EQ(form->vtbl->apply_action(form, "RbFailStep=1"), MERVO_S_OK);
    EXPECT_EQ(Control(form, "RbWipe").checked, 0);
    EXPECT_EQ(form->vtbl->apply_action(form, "ok"), MERVO_S_OK);
  };
  EXPECT_EQ(asset->vtbl->edit_settings(asset.p, &host), MERVO_S_OK);
  EXPECT_EQ(host.shown, 1);
  // The radio button chosen in the dialog has become mode 2, the one captioned "Fail step".
  EXPECT_EQ(IntField(asset.p, "Mode"), 2);
  EXPECT_EQ(StringField(asset.p, "CastMemberName"), "splash");
}

TEST(KitProtocol, ACancelledOrFailingDialogKeepsTheSettings) {
  AssetRef asset = NewAsset();
  asset->vtbl->init(asset.p);
  abihost::FormHost host;
  host.body = [](MervoForm* form) {
    form->vtbl->type_text(form, "EdName", "changed");
    form->vtbl->press_cancel(form);
  };
  EXPECT_EQ(asset->vtbl->edit_settings(asset.p, &host), MERVO_S_FALSE);
  EXPECT_EQ(StringField(asset.p, "CastMemberName"), "drop");

  // Returns without pressing anything, so the form has no result and the edit counts as cancelled.
  host.body = [](MervoForm* form) { form->vtbl->type_text(form, "EdName", "changed"); };
  EXPECT_EQ(asset->vtbl->edit_settings(asset.p, &host), MERVO_S_FALSE);  // left without OK
  EXPECT_EQ(StringField(asset.p, "CastMemberName"), "drop");

  asset->vtbl->set_int_field(asset.p, "Mode", 3);
  // A dialog that fails gives the same result as a cancelled one; the error text is what tells a
  // host the difference.
  EXPECT_EQ(asset->vtbl->edit_settings(asset.p, &host), MERVO_S_FALSE);
  EXPECT_STREQ(asset->vtbl->error_text(asset.p), "The test dialog failed");
  EXPECT_EQ(IntField(asset.p, "Mode"), 3);
}

}  // namespace
