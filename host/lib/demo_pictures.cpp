/*
 * Computes the demo pictures pixel by pixel from formulas of the position, with no image data and
 * no random numbers, so a given size gives the same picture on each run. Colours are mixed as
 * doubles on a scale of 0 to 255 and become packed pixels in Pack. The two scenes and the texture
 * fill their whole rectangle and leave the alpha byte 0; the drop and the ember go through Disc,
 * which sees to the round outline while a lambda gives colour and alpha.
 */
#include "host/lib/demo_pictures.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgbf {
  double r, g, b;
};

Rgbf Lerp(Rgbf a, Rgbf b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t Pack(Rgbf c, uint32_t alpha = 0) {
  // Clamping comes before the cast, since a negative double cast to unsigned is undefined. Adding
  // 0.5 rounds: 99.6 becomes 100, and 255.5 still cuts to 255.
  auto channel = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0) + 0.5) & 0xFF; };
  return alpha << 24 | Rgb(channel(c.r), channel(c.g), channel(c.b));
}

Rgbf Hue(double h) {
  // A saturated colour on the hue circle, h in turns.
  auto f = [h](double n) {
    // k is the channel's place on a circle of six parts: full below 0 and above 4, none from 1 to
    // 3, sloping between. For h = 0 the three k are 5, 3 and 1, giving 255, 0, 0: red. h must not
    // be negative, as fmod keeps the sign.
    const double k = std::fmod(n + h * 6.0, 6.0);
    return 255.0 * (1.0 - std::max(0.0, std::min({k, 4.0 - k, 1.0})));
  };
  return {f(5.0), f(3.0), f(1.0)};
}

double Smooth(double edge0, double edge1, double x) {
  // The edges may fall as well as rise: Smooth(10, 8, 9) is 0.5, and it reaches 1 at 8. They must
  // differ, or this divides by zero.
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A round picture with alpha, clear outside its disc; `shade(x, y, d, centre, radius)` gives
// each pixel inside, d running from 0 at the centre to 1 at the rim.
template <class Shade>
Picture Disc(int32_t size, Shade shade) {
  Picture p(size, size);
  p.has_alpha = true;
  // The centre lies between pixels for even sizes: size 4 has centre 1.5 and radius 2, so a corner
  // pixel has d = 1.06 and stays clear.
  const double centre = (size - 1) / 2.0, radius = size / 2.0;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const double d = std::hypot(x - centre, y - centre) / radius;
      // d below 1 also keeps the base of the shades' pow(1 - d, ...) positive.
      if (d < 1) p.At(x, y) = shade(x, y, d, centre, radius);
    }
  }
  return p;
}

}  // namespace

Picture DuskPicture(int32_t width, int32_t height) {
  Picture p(width, height);
  // The horizon and the sun scale with the picture, but the waves of ridges and ripples are in
  // pixels, so a wider picture shows more of them.
  const double horizon = height * 0.62;
  const double sun_x = width * 0.68, sun_y = height * 0.42, sun_r = height * 0.11;
  const Rgbf top{28, 20, 84}, middle{196, 64, 120}, low{255, 170, 80};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Water mirrors the sky and the ridges above the horizon, a little darker and rippled.
      const bool water = y > horizon;
      const double ripple = water ? 2.0 * std::sin(y * 0.9 + x * 0.05) : 0.0;
      // With height 100 the horizon is 62, and row 70 takes the colour of row 54.
      const double sy = water ? 2 * horizon - y : y;
      const double sx = x + ripple;
      const double t = sy / horizon;
      // Both pieces give `middle` at t = 0.6, so the gradient has no seam.
      Rgbf c = t < 0.6 ? Lerp(top, middle, t / 0.6) : Lerp(middle, low, (t - 0.6) / 0.4);
      const double d = std::hypot(sx - sun_x, sy - sun_y);
      const double glow = std::exp(-d / (sun_r * 1.6)) * 0.6;
      c = Lerp(c, Rgbf{255, 230, 150}, glow);
      // The falling edges blend the sun's rim over two pixels instead of a hard step.
      if (d < sun_r) c = Lerp(c, Rgbf{255, 244, 200}, Smooth(sun_r, sun_r - 2, d));
      const double far = horizon - height * (0.16 + 0.07 * std::sin(sx * 0.021 + 1.0) +
                                             0.04 * std::sin(sx * 0.057));
      const double near = horizon - height * (0.06 + 0.05 * std::sin(sx * 0.013 + 2.5) +
                                              0.02 * std::sin(sx * 0.09));
      // y grows downwards, so a larger sy is below the ridge line. The near ridge is drawn after
      // the far one and covers it.
      if (sy > far) c = Lerp(c, Rgbf{92, 40, 110}, Smooth(far, far + 1.5, sy));
      if (sy > near) c = Lerp(c, Rgbf{40, 18, 60}, Smooth(near, near + 1.5, sy));
      if (water) c = Lerp(c, Rgbf{20, 24, 70}, 0.35);
      p.At(x, y) = Pack(c);
    }
  }
  return p;
}

Picture CarnivalPicture(int32_t width, int32_t height) {
  Picture p(width, height);
  const double cell = std::max(8.0, height / 7.0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const double band = (x + y * 0.6) / (width * 0.9);
      Rgbf c = Lerp(Hue(band), Rgbf{255, 255, 255}, 0.18);
      // Dots on a staggered grid, each a shade of the band's opposite hue.
      const double row = std::floor(y / cell);
      // Odd rows move by half a cell. With cell 10 in row 1, x = 3 belongs to the dot at 0 and x =
      // 7 to the one at 10.
      const double shift = std::fmod(row, 2.0) * cell / 2;
      const double cx = (std::floor((x + shift) / cell) + 0.5) * cell - shift;
      const double cy = (row + 0.5) * cell;
      const double d = std::hypot(x - cx, y - cy);
      const double r = cell * 0.3;
      // Beyond r + 1 the blend would be 0 anyway, so the test just saves the work.
      if (d < r + 1)
        c = Lerp(c, Lerp(Hue(band + 0.5), Rgbf{255, 255, 255}, 0.35), Smooth(r + 1, r - 1, d));
      // 1 at the top edge, 0.7 halfway down, and back towards 1 at the bottom.
      const double shade = 0.85 + 0.15 * std::cos(2 * kPi * y / height);
      p.At(x, y) = Pack({c.r * shade, c.g * shade, c.b * shade});
    }
  }
  return p;
}

Picture DropPicture(int32_t size) {
  return Disc(size, [](double x, double y, double d, double centre, double radius) {
    // A white spot up and to the left of the middle, falling off as a Gaussian.
    const double highlight =
        std::exp(-std::pow(std::hypot(x - centre * 0.6, y - centre * 0.6) / (radius * 0.35), 2));
    const Rgbf c =
        Lerp(Lerp(Rgbf{40, 110, 220}, Rgbf{150, 210, 255}, d), Rgbf{255, 255, 255}, highlight);
    // Alpha is 255 at the centre, 168 halfway to the rim and near 0 at it.
    return Pack(c, uint32_t(255 * std::pow(1 - d, 0.6)));
  });
}

Picture TexturePicture(int32_t size) {
  Picture p(size, size);
  const double turn = 2 * kPi / size;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      // Whole periods across the tile in every term: the right edge meets the left one.
      const double ripple = std::sin(turn * (2 * x + y)) + std::sin(turn * (3 * y - x)) +
                            0.5 * std::sin(turn * (5 * x + 4 * y));
      // The three sines sum to between -2.5 and 2.5, which this maps to 0 to 1.
      const double t = (ripple + 2.5) / 5.0;
      p.At(x, y) = Pack(Lerp(Rgbf{40, 70, 110}, Rgbf{210, 230, 245}, t));
    }
  }
  return p;
}

Picture EmberPicture(int32_t size) {
  return Disc(size, [](double, double, double d, double, double) {
    // From 0.7 of the radius outwards the colour stays orange and alpha alone goes on falling.
    const Rgbf c = Lerp(Rgbf{255, 250, 220}, Rgbf{255, 110, 20}, Smooth(0.0, 0.7, d));
    return Pack(c, uint32_t(255 * std::pow(1 - d, 0.8)));
  });
}

}  // namespace host
