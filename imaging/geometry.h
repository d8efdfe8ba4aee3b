// Integer helpers, guarded arc sine and cosine, and distances and angles between points on the
// screen (x to the right, y downward), angles in degrees from 0 to below 360.
#pragma once

#include <cstdint>

namespace geometry {

constexpr double kEpsilon = 1e-8;
// Degrees to radians, written as the engine has always used it (not the full-precision pi/180).
constexpr double kDegToRad = 0.01745329252;
constexpr double kPi = 3.14159265358979323846;

inline int32_t Min(int32_t a, int32_t b) {
  return b < a ? b : a;
}
inline int32_t Max(int32_t a, int32_t b) {
  return a < b ? b : a;
}
inline void Swap(int32_t& a, int32_t& b) {
  const int32_t t = a;
  a = b;
  b = t;
}

double ArcSin(double x);
double ArcCos(double x);
double Distance(double x1, double y1, double x2, double y2);
void NormalizeAngle(double& a);
// Direction of (x2, y2) seen from (x1, y1): 0 straight down, 90 right, 180 up, 270 left.
double AngleOf(double x1, double y1, double x2, double y2);
// The angle from point 1 to point 2 as seen from the centre, 0 to below 360.
double AngleBetween(double x1, double y1, double cx, double cy, double x2, double y2);

}  // namespace geometry
