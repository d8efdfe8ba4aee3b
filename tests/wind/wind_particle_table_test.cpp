// The particle table: every destination comes back as it was given, in 16 bits a coordinate
// while they all fit and in 32 bits from a run with one beyond, and a row lands where each
// particle's own move puts it.
#include "wind/wind_particle_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/parallel.h"

namespace {

struct TableCase {
  std::string name;
  int32_t width, height;
  std::function<TPoint(int32_t, int32_t)> destination;
  bool packed;
};

// Destinations on a 7 x 5 stage, spread over and beyond it, with one pixel's destination
// replaced by `odd` (a place given as column, row).
std::function<TPoint(int32_t, int32_t)> SpreadWith(int32_t at_c, int32_t at_r, TPoint odd) {
  return [=](int32_t c, int32_t r) {
    if (c == at_c && r == at_r) return odd;
    return TPoint{c * 5 - 9 + r, 11 - r * 4 + c};
  };
}

const std::vector<TableCase>& Cases() {
  static const std::vector<TableCase> cases = {
      {"all within 16 bits", 7, 5, SpreadWith(0, 0, {3, 2}), true},
      {"the 16-bit extremes", 7, 5, SpreadWith(3, 2, {INT16_MIN, INT16_MAX}), true},
      {"the other extremes", 7, 5, SpreadWith(6, 4, {INT16_MAX, INT16_MIN}), true},
      {"the first beyond", 7, 5, SpreadWith(0, 0, {INT16_MIN - 1, 0}), false},
      {"one in the middle beyond", 7, 5, SpreadWith(4, 2, {2, INT16_MAX + 1}), false},
      {"the last far beyond", 7, 5, SpreadWith(6, 4, {-4000000, 4000000}), false},
      {"one row", 9, 1, SpreadWith(8, 0, {INT16_MAX + 1, INT16_MIN - 1}), false},
      // Destinations scattered around their pixels, so that every remainder of a way over 256
      // turns up on the stage.
      {"scattered near", 61, 37,
       [](int32_t c, int32_t r) {
         const uint32_t n = uint32_t(r * 61 + c) * 2654435761u;
         return TPoint{c + int32_t(n % 301) - 150, r + int32_t((n >> 9) % 201) - 100};
       },
       true},
      // Destinations within 16 bits on a row longer than 16 bits.
      {"a long row", INT16_MAX + 2, 1,
       [](int32_t c, int32_t) {
         return TPoint{c % 30011 - 600, c % 5 - 2};
       },
       true},
  };
  return cases;
}

// The row function of a table `width` wide whose pixel (c, r) flies to destination(c, r).
std::function<void(int32_t, TPoint*)> PerPixel(
    int32_t width, std::function<TPoint(int32_t, int32_t)> destination) {
  return [=](int32_t r, TPoint* to) {
    for (int32_t c = 0; c < width; ++c) to[c] = destination(c, r);
  };
}

TEST(WindParticleTable, GivesBackEveryDestinationInSixteenBitsWhileTheyAllFit) {
  // Rows are made in bands on the engine's threads: each row from its own number alone.
  rtl::SetThreadCount(3);
  for (const TableCase& t : Cases()) {
    SCOPED_TRACE(t.name);
    TWindParticleTable table;
    std::vector<std::atomic<int>> made(size_t(t.height));
    table.Fill(t.width, t.height, [&](int32_t r, TPoint* to) {
      ++made[size_t(r)];
      for (int32_t c = 0; c < t.width; ++c) to[c] = t.destination(c, r);
    });
    // Each row once while they all fit; once more for the wide table when one does not.
    for (int32_t r = 0; r < t.height; ++r) EXPECT_EQ(made[size_t(r)], t.packed ? 1 : 2) << r;
    EXPECT_EQ(table.Packed(), t.packed);
    ASSERT_EQ(table.size(), size_t(t.width) * size_t(t.height));
    const std::vector<TWindParticle> all = table.Unpacked();
    for (int32_t n = 0; n < t.width * t.height; ++n) {
      const TPoint want = t.destination(n % t.width, n / t.width);
      EXPECT_EQ(table[size_t(n)].X, want.x) << n;
      EXPECT_EQ(table[size_t(n)].Y, want.y) << n;
      EXPECT_EQ(all[size_t(n)].X, want.x) << n;
      EXPECT_EQ(all[size_t(n)].Y, want.y) << n;
    }
  }
  rtl::SetThreadCount(1);
}

TEST(WindParticleTable, ARowLandsWhereEachParticleMovesByProgressOver256) {
  for (const TableCase& t : Cases()) {
    SCOPED_TRACE(t.name);
    TWindParticleTable table;
    table.Fill(t.width, t.height, PerPixel(t.width, t.destination));
    std::vector<int32_t> lands_at(size_t(t.width));
    for (const int32_t progress : {2, 3, 100, 127, 128, 129, 200, 254, 255}) {
      for (int32_t r = 0; r < t.height; ++r) {
        table.LandingRow(r, progress, lands_at.data());
        for (int32_t c = 0; c < t.width; ++c) {
          // 64-bit division truncates toward zero, as the move does.
          const TPoint to = t.destination(c, r);
          const int64_t x = c + (int64_t(to.x) - c) * progress / 256;
          const int64_t y = r + (int64_t(to.y) - r) * progress / 256;
          const bool on = x >= 0 && x < t.width && y >= 0 && y < t.height;
          EXPECT_EQ(lands_at[size_t(c)], on ? int32_t(y * t.width + x) : -1)
              << "progress " << progress << " column " << c << " row " << r;
        }
      }
    }
  }
}

TEST(WindParticleTable, KnowsWhenEveryParticleKeepsItsRow) {
  TWindParticleTable table;
  table.Fill(4, 3, PerPixel(4, [](int32_t c, int32_t r) { return TPoint{c * 9 - 20, r}; }));
  EXPECT_TRUE(table.KeepsRows());
  // One particle a row off, the last one filled: the run no longer keeps its rows.
  table.Fill(4, 3, PerPixel(4, [](int32_t c, int32_t r) {
               return TPoint{c, r + (c == 3 && r == 2)};
             }));
  EXPECT_FALSE(table.KeepsRows());
  // A refill starts afresh, also after a wide run.
  table.Fill(2, 2, PerPixel(2, [](int32_t, int32_t r) { return TPoint{1 << 20, r}; }));
  EXPECT_FALSE(table.Packed());
  EXPECT_TRUE(table.KeepsRows());
}

TEST(WindParticleTable, ARefillForANewStageStartsPackedAgain) {
  TWindParticleTable table;
  table.Fill(3, 2, PerPixel(3, [](int32_t, int32_t) { return TPoint{0, 1 << 20}; }));
  EXPECT_FALSE(table.Packed());
  table.Fill(2, 2, PerPixel(2, [](int32_t c, int32_t r) { return TPoint{c - 1, r + 7}; }));
  EXPECT_TRUE(table.Packed());
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[3].X, 0);
  EXPECT_EQ(table[3].Y, 8);
}

}  // namespace
