// Frames on the engine's threads: every Wind kind gives the same bytes on 1, 2 and 7 threads,
// and the particle kinds the frame of storing one particle after the other, on stages large
// enough that the result is cut into several bands (a band boundary falling inside a row).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/parallel.h"
#include "platform/rtl/random.h"
#include "tests/wind/wind_test_support.h"
#include "wind/wind_draws.h"
#include "wind/wind_particle_scatter.h"

namespace {

using testhost::Picture;
using windtest::Settings;
using windtest::Wind;

constexpr int32_t kSand = 0, kSideWind = 1, kPush = 2, kCenter = 6;
const std::vector<int32_t> kProgress = {1, 2, 40, 77, 127, 128, 200, 254, 255};

// Puts the pool back to one thread whatever a test does.
struct ThreadCount {
  explicit ThreadCount(int32_t n) { rtl::SetThreadCount(n); }
  ~ThreadCount() { rtl::SetThreadCount(1); }
};

struct Stage {
  int32_t width, height;
};

// Odd sizes over one band of 65536 pixels: the second and third cut a band inside a row, the
// last has blocks of a few thousand rows and bands of a few rows.
const Stage kStages[] = {{389, 263}, {1031, 67}, {7, 9371}};

std::string Name(const Settings& s, const Stage& stage) {
  return "mode " + std::to_string(s.mode) + " direction " + std::to_string(s.direction) + " size " +
         std::to_string(s.size) + " on " + std::to_string(stage.width) + " x " +
         std::to_string(stage.height);
}

struct Frames {
  std::vector<Picture> frames;
  std::vector<TWindParticle> particles;
};

Frames RunOn(int32_t threads, const Settings& settings, const Picture& from, const Picture& to,
             const std::vector<int32_t>& progress = kProgress) {
  ThreadCount pool(threads);
  rtl::SetRandSeed(4242);
  Wind wind(settings);
  testhost::RunResult run = wind.Run(from, to, progress);
  EXPECT_EQ(run.error, "");
  return {std::move(run.frames), wind.transition.Particles().Unpacked()};
}

// One particle after the other, straight from the rule: each moves (X - c) * p / 256 and
// (Y - r) * p / 256 (truncated toward zero) from its pixel over the new picture.
Picture OneByOne(const std::vector<TWindParticle>& particles, const Picture& from,
                 const Picture& to, int32_t progress) {
  if (progress <= 1) return from;
  Picture frame = to;
  for (size_t n = 0; n < particles.size(); ++n) {
    const int64_t c = int64_t(n) % from.width, r = int64_t(n) / from.width;
    const int64_t x = c + (particles[n].X - c) * progress / 256;
    const int64_t y = r + (particles[n].Y - r) * progress / 256;
    if (x >= 0 && x < from.width && y >= 0 && y < from.height) {
      frame.At(int32_t(x), int32_t(y)) = from.At(int32_t(c), int32_t(r));
    }
  }
  return frame;
}

TEST(WindDraws, SkippingAndDrawingAwayFromTheGeneratorFollowItsOwnDraws) {
  for (const uint32_t seed : {0u, 1u, 86399999u, 0xFFFFFFFFu}) {
    for (const uint64_t count : {0u, 1u, 2u, 3u, 64u, 1000u, 65537u}) {
      rtl::SetRandSeed(seed);
      uint32_t away = seed;
      for (uint64_t i = 0; i < count; ++i) {
        const int32_t n = int32_t(i % 300) + 1;
        ASSERT_EQ(winddraws::Draw(away, n), rtl::Random(n)) << seed << " draw " << i;
      }
      EXPECT_EQ(winddraws::Skip(seed, count), rtl::RandSeed()) << seed << " after " << count;
    }
  }
}

TEST(WindThreads, ParticleFramesAreTheOneByOneFramesOnAnyNumberOfThreads) {
  // Every particle kind; "Center" at Size 1 piles the whole picture onto a small ring, so that
  // particles of many rows land on the same pixels; at Size 1000 the wider stages' ring lies
  // beyond 16 bits, so their table keeps 32 bits a coordinate.
  std::vector<Settings> kinds;
  // "Push" to the east and west keeps every particle in its row, so its rows are laid apart.
  for (int32_t mode = kPush; mode <= 7; ++mode) kinds.push_back({mode, 0, 100});
  for (const int32_t direction : {2, 3, 6}) kinds.push_back({kPush, direction, 100});
  kinds.push_back({kCenter, 0, 1});
  kinds.push_back({kCenter, 0, 1000});
  for (const Stage& stage : kStages) {
    const Picture from = testhost::Pattern(stage.width, stage.height, 21),
                  to = testhost::Pattern(stage.width, stage.height, 22);
    for (const Settings& kind : kinds) {
      SCOPED_TRACE(Name(kind, stage));
      const Frames one = RunOn(1, kind, from, to);
      ASSERT_EQ(one.frames.size(), kProgress.size() + 1);
      for (size_t i = 0; i < kProgress.size(); ++i) {
        EXPECT_SAME_PICTURE(one.frames[i + 1], OneByOne(one.particles, from, to, kProgress[i]))
            << "progress " << kProgress[i];
      }
      for (const int32_t threads : {2, 7}) {
        const Frames many = RunOn(threads, kind, from, to);
        ASSERT_EQ(many.frames.size(), one.frames.size());
        for (size_t i = 0; i < one.frames.size(); ++i) {
          EXPECT_SAME_PICTURE(many.frames[i], one.frames[i]) << threads << " threads, frame " << i;
        }
      }
    }
  }
}

TEST(WindThreads, AStageOfMoreThanOneRoundOfFiledParticlesLaysTheRoundsInOrder) {
  // An odd width and enough rows for a little more than a round of filed particles: the lower
  // rows are filed and laid after the upper ones, over them.
  const int32_t width = 1537;
  const Stage stage{width, int32_t(TWindParticleScatter::kRoundPixels / width * 5 / 4) | 1};
  const Picture from = testhost::Pattern(stage.width, stage.height, 25),
                to = testhost::Pattern(stage.width, stage.height, 26);
  const std::vector<int32_t> progress = {2, 128, 255};
  for (const Settings& kind : {Settings{7, 0, 100}, Settings{kCenter, 0, 1}, Settings{kPush, 0}}) {
    SCOPED_TRACE(Name(kind, stage));
    const Frames many = RunOn(7, kind, from, to, progress);
    ASSERT_EQ(many.frames.size(), progress.size() + 1);
    for (size_t i = 0; i < progress.size(); ++i) {
      EXPECT_SAME_PICTURE(many.frames[i + 1], OneByOne(many.particles, from, to, progress[i]))
          << "progress " << progress[i];
    }
  }
}

TEST(WindThreads, SandAndSideWindFramesAreTheSameOnAnyNumberOfThreads) {
  std::vector<Settings> kinds = {{kSand, 0, 100}};
  for (int32_t direction = 0; direction <= 7; ++direction) kinds.push_back({kSideWind, direction});
  for (const Stage& stage : {Stage{389, 263}, Stage{97, 211}}) {
    const Picture from = testhost::Pattern(stage.width, stage.height, 23),
                  to = testhost::Pattern(stage.width, stage.height, 24);
    for (const Settings& kind : kinds) {
      SCOPED_TRACE(Name(kind, stage));
      const Frames one = RunOn(1, kind, from, to);
      for (const int32_t threads : {2, 7}) {
        const Frames many = RunOn(threads, kind, from, to);
        ASSERT_EQ(many.frames.size(), one.frames.size());
        for (size_t i = 0; i < one.frames.size(); ++i) {
          EXPECT_SAME_PICTURE(many.frames[i], one.frames[i]) << threads << " threads, frame " << i;
        }
      }
    }
  }
}

}  // namespace
