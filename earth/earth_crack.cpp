#include "earth/earth_crack.h"

#include <algorithm>

#include "platform/rtl/random.h"

namespace {

constexpr int32_t kLastPoint = int32_t(kCrackPoints) - 1;

// base + Random(range) - Random(range), the plus drawn first, clamped to 0 .. limit.
int32_t Jittered(int64_t base, int32_t range, int32_t limit) {
  base += rtl::Random(range);
  base -= rtl::Random(range);
  return int32_t(std::clamp<int64_t>(base, 0, limit));
}

// The even steps of point k along a length: (length * k) div 19.
int32_t Step(int32_t length, int32_t k) {
  return int32_t(int64_t(length) * k / kLastPoint);
}

// One direction's course: the crack's points, its pinned ends, the corners that close the two
// halves (as multiples of width and height) and the signs of the first half's movement.
struct Course {
  TPoint (*point)(int32_t k, int32_t width, int32_t height, int32_t jitter);
  void (*pin)(TCrack& crack, int32_t height);
  int8_t corners[4][2];
  int8_t sign_x, sign_y;
};

constexpr Course kCourses[kCrackDirections] = {
    // "Left-down": the diagonal from the top-left to the bottom-right corner, both ends pinned;
    // the lower-left half moves left and down.
    {[](int32_t k, int32_t w, int32_t h, int32_t j) {
       return TPoint{Step(w, k), Jittered(Step(h, k), j, h)};
     },
     [](TCrack& crack, int32_t h) {
       crack[0].y = 0;
       crack[kLastPoint].y = h;
     },
     {{0, 1}, {0, 1}, {1, 0}, {1, 0}},
     -1,
     1},
    // "Up": across the middle; the lower half moves down.
    {[](int32_t k, int32_t w, int32_t h, int32_t j) {
       return TPoint{Step(w, k), Jittered(h / 2, j, h)};
     },
     nullptr,
     {{1, 1}, {0, 1}, {1, 0}, {0, 0}},
     0,
     1},
    // "Right-Up": the diagonal from near the bottom-left to the top-right corner, only the last
    // point pinned; the upper-left half moves left and up.
    {[](int32_t k, int32_t w, int32_t h, int32_t j) {
       return TPoint{Step(w, k), Jittered(h - int64_t(h / 19.0 * k), j, h)};
     },
     [](TCrack& crack, int32_t) { crack[kLastPoint].y = 0; },
     {{0, 0}, {0, 0}, {1, 1}, {1, 1}},
     -1,
     -1},
    // "Down": from the top to the bottom through the middle; the left half moves left.
    {[](int32_t k, int32_t w, int32_t h, int32_t j) {
       return TPoint{Jittered(w / 2, j, w), Step(h, k)};
     },
     nullptr,
     {{0, 1}, {0, 0}, {1, 1}, {1, 0}},
     -1,
     0},
};

}  // namespace

bool BuildCrack(int32_t direction, int32_t width, int32_t height, TCrack& crack,
                TCrackCorners& corners) {
  if (!IsCrackDirection(direction)) return false;
  const Course& course = kCourses[direction];
  // The jitter is a tenth of the width whichever way the crack runs.
  const int32_t jitter = width / 10;
  for (int32_t k = 0; k <= kLastPoint; ++k)
    crack[size_t(k)] = course.point(k, width, height, jitter);
  if (course.pin) course.pin(crack, height);
  for (size_t c = 0; c < 4; ++c) {
    corners[c] = {course.corners[c][0] * width, course.corners[c][1] * height};
  }
  return true;
}

bool CrackDisplacement(int32_t direction, int32_t width, int32_t height, int32_t t, TPoint& d) {
  if (!IsCrackDirection(direction)) return false;
  const Course& course = kCourses[direction];
  d.x = course.sign_x * int32_t(int64_t(width / 2) * t / 127);
  d.y = course.sign_y * int32_t(int64_t(height / 2) * t / 127);
  return true;
}
