// Frames allocate nothing: the pieces, the crack and room for the largest clip are made when the
// run starts.
#include <gtest/gtest.h>

#include "earth/earth_asset.h"
#include "earth/earth_transition.h"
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
        TMervoEarthTransition transition(&asset);
        transition.SetMovie(&movie);
        EXPECT_EQ(testhost::FrameAllocations(transition, from, to), 0)
            << "mode " << mode << " pieces " << pieces << " direction " << direction;
      }
    }
  }
}

}  // namespace
