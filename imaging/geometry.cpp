/*
 * Turns pairs of points into distances and directions in degrees. AngleBetween subtracts two
 * AngleOf results, and AngleOf takes its angle from Distance and ArcCos, itself derived from
 * ArcSin.
 */
#include "imaging/geometry.h"

#include <cmath>

namespace geometry {

double ArcSin(double x) {
  const double s = std::sqrt(1 - x * x);
  // Near +-1 the quotient below would blow up; answer the exact limits instead.
  if (std::fabs(s) < kEpsilon) return x > 0 ? kPi / 2 : -kPi / 2;
  return std::atan(x / s);
}

double ArcCos(double x) {
  return kPi / 2 - ArcSin(x);
}

double Distance(double x1, double y1, double x2, double y2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

void NormalizeAngle(double& a) {
  while (a < 0) a += 360;
  while (a >= 360) a -= 360;
}

double AngleOf(double x1, double y1, double x2, double y2) {
  const double d = Distance(x1, y1, x2, y2);
  if (std::fabs(d) < kEpsilon) return 0;
  double a = ArcCos(std::fabs(y1 - y2) / d);  // angle to the vertical, 0 .. pi/2
  if (std::fabs(x1 - x2) >= kEpsilon && x2 < x1) a = -a;
  // Mirrors the angle into the upper half: from (0, 0) to (-1, -1), 45 degrees becomes -45, then
  // 225.
  if (std::fabs(y1 - y2) >= kEpsilon && y2 < y1) a = kPi - a;
  if (std::fabs(a) < kEpsilon) a = 0;
  if (a < 0) a += 2 * kPi;
  return a / kDegToRad;
}

double AngleBetween(double x1, double y1, double cx, double cy, double x2, double y2) {
  double r = AngleOf(cx, cy, x2, y2) - AngleOf(cx, cy, x1, y1);
  // The difference can be negative: 10 - 350 = -340 becomes 20.
  NormalizeAngle(r);
  return r;
}

}  // namespace geometry
