// Frames allocate nothing: the pieces, the crack and the bands of rows with their clips are made
// when the run starts.
#include <gtest/gtest.h>

#include "earth/earth_asset.h"
#include "earth/earth_transition.h"
#include "platform/rtl/parallel.h"
#include "tests/support/allocation_counter.h"

namespace {

TEST(EarthAllocation, NoFrameOfAnyKindAllocates) {
  const testhost::Picture from = testhost::Pattern(160, 90, 1), to = testhost::Pattern(160, 90, 2);
  testhost::FakeMovie movie;
  movie.AddBitmap(1, 1, "tex", testhost::Pattern(16, 16, 3));
  for (int32_t mode = 0; mode <= 5; ++mode) {
    for (const int32_t pieces : {2, 50}) {
      for (int32_t direction = 0; direction <= 3; ++direction) {
        if (direction != 0 && mode != 5) continue;
        TMervoEarth asset;
        asset.Mode = mode;
        asset.SizeX = asset.SizeY = pieces;
        asset.Deformation = 100;
        asset.DrawBorder = true;
        asset.Direction = direction;
        asset.CastMemberName = "tex";
        // On the pool too: the bands' storage is made when the run starts.
        for (const int32_t threads : {1, 3}) {
          rtl::SetThreadCount(threads);
          TMervoEarthTransition transition(&asset);
          transition.SetMovie(&movie);
          EXPECT_EQ(testhost::FrameAllocations(transition, from, to), 0)
              << "mode " << mode << " pieces " << pieces << " direction " << direction << ", "
              << threads << " threads";
        }
        rtl::SetThreadCount(1);
      }
    }
  }
}

}  // namespace
