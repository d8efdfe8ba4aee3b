// The plug-in's generator reset, through the host library as every host uses it: after a reset
// a run repeats the first run of the process exactly; without one, Fire, Wind and Earth go on
// from where the generator stood, while Water reseeds from the clock in every run.
#include <gtest/gtest.h>

#include "host/lib/asset_settings.h"
#include "host/lib/demo_pictures.h"
#include "host/lib/frame_times.h"
#include "host/lib/settings_options.h"
#include "host/lib/transition_run.h"
#include "tests/host/frame_list.h"

namespace host {
namespace {

constexpr uint32_t kSeed = 41000;

const Plugin& LoadedPlugin() {
  static const std::unique_ptr<Plugin> plugin = Plugin::Load(MERVO_PLUGIN_DIR, kSeed);
  return *plugin;
}

std::vector<std::vector<uint32_t>> RunFrames(const Effect& effect, const std::string& kind) {
  const Plugin& plugin = LoadedPlugin();
  HostMember holder;
  const AssetPtr asset = OpenAsset(plugin, effect.asset_class, &holder, std::nullopt, "");
  HostCast cast;
  cast.AddLibrary("Internal");
  cast.AddMember(1, 1, "drop").SetPicture(DropPicture(24));
  SettingsOptions options;
  options.kind = kind;
  options.member = "drop";
  ApplySettings(effect, asset.get(), options);
  const std::vector<int32_t> elapsed = StepTimesAtFps(2000, 10);
  Picture stage = DuskPicture(96, 64);
  const Picture target = CarnivalPicture(96, 64);
  FrameList frames;
  const RunOutcome outcome = RunTransition(plugin, RunRequest{asset.get(), &cast, &elapsed, 2000},
                                           stage, target, frames, nullptr);
  EXPECT_EQ(outcome.error, "");
  return frames.frames;
}

TEST(GeneratorReset, ARunAfterAResetRepeatsTheFirstRun) {
  const struct {
    const char* effect;
    const char* kind;
    bool reseeds_itself;
  } cases[] = {{"Water", "Rain", true},
               {"Fire", "Real Fire", false},
               {"Wind", "Sand", false},
               {"Earth", "Puzzle", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.effect);
    const Effect& effect = LoadedPlugin().FindEffect(c.effect);
    LoadedPlugin().ResetGenerator(kSeed);
    const auto first = RunFrames(effect, c.kind);
    const auto second = RunFrames(effect, c.kind);
    LoadedPlugin().ResetGenerator(kSeed);
    const auto after_reset = RunFrames(effect, c.kind);
    EXPECT_TRUE(after_reset == first);
    EXPECT_EQ(second == first, c.reseeds_itself);
  }
}

TEST(GeneratorReset, AnotherClockValueGivesAnotherLayout) {
  // The reset takes the clock value it is given, and Water's own reseeding reads it too.
  for (const char* effect : {"Water", "Earth"}) {
    SCOPED_TRACE(effect);
    const Effect& e = LoadedPlugin().FindEffect(effect);
    LoadedPlugin().ResetGenerator(kSeed);
    const auto one = RunFrames(e, "1");
    LoadedPlugin().ResetGenerator(kSeed + 1);
    const auto other = RunFrames(e, "1");
    EXPECT_FALSE(one == other);
    LoadedPlugin().ResetGenerator(kSeed + 1);
    EXPECT_TRUE(RunFrames(e, "1") == other);
  }
  LoadedPlugin().ResetGenerator(kSeed);
}

}  // namespace
}  // namespace host
