// An in-process stand-in for the host, for tests: pictures in plain memory, a movie with bitmap
// cast members, and a driver that runs a transition the way the host and the kit do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/kit/classes.h"
#include "platform/kit/movie.h"

namespace testhost {

// A 32-bit picture in plain memory, rows top-down, pixels in the row layout.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;

  Picture() = default;
  Picture(int32_t w, int32_t h, uint32_t fill = 0)
      : width(w), height(h), pixels(size_t(w) * h, fill) {}
  uint32_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * width + x]; }
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
  TSurface Surface() {
    return TSurface{reinterpret_cast<uint8_t*>(pixels.data()), width, height, width * 4};
  }
  friend bool operator==(const Picture&, const Picture&) = default;
};

// A picture whose pixel (x, y) is f(x, y).
Picture MakePicture(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& f);
// A distinct, reproducible pattern: every pixel differs from its neighbours, fourth byte 0.
Picture Pattern(int32_t w, int32_t h, uint32_t salt);
// A bitmap holding the picture.
void ToBitmap(const Picture& picture, TBitmap& bitmap);
Picture FromBitmap(TBitmap& bitmap);

class FakeMember : public TDXMember, public TDXMedia {
 public:
  std::string name;
  bool has_picture = false;
  Picture picture;

  std::string Name() const override { return name; }
  void SetName(const std::string& n) override { name = n; }
  TDXMedia* Media() override { return this; }
  bool GetPicture(TBitmap& out) override;
};

class FakeCastLib : public TDXCastLib {
 public:
  FakeCastLib(std::string n, int32_t num) : name(std::move(n)), number(num) {}
  std::string name;
  int32_t number;
  int32_t Number() const override { return number; }
};

// A movie with cast libraries numbered from 1 ("Internal" first) and members in them.
class FakeMovie : public TDXMovie {
 public:
  FakeMovie();
  FakeCastLib& AddCastLib(const std::string& name);
  FakeMember& AddMember(int32_t cast_lib, int32_t number, const std::string& name);
  FakeMember& AddBitmap(int32_t cast_lib, int32_t number, const std::string& name,
                        const Picture& picture);

  TDXCastLib* CastLibByNumber(int32_t number) override;
  TDXCastLib* CastLibByName(const std::string& name) override;
  TDXMember* MemberByName(const std::string& name) override;
  TDXMember* MemberByNumber(int32_t cast_lib, int32_t member) override;

  // Every lookup, in order, as "lib N", "lib 'name'", "member 'name'", "member L:N".
  std::vector<std::string> lookups;

 private:
  struct Entry {
    int32_t cast_lib;
    int32_t number;
    std::unique_ptr<FakeMember> member;
  };
  std::vector<std::unique_ptr<FakeCastLib>> libs_;
  std::vector<Entry> members_;
};

struct RunResult {
  std::vector<Picture> frames;  // the stage after each step
  std::vector<bool> finished;   // what each step returned
  Picture final_stage;          // the stage after the end (the new picture)
  std::string error;            // the message of an error that ended the run, if any
};

// Runs one transition as the host and the kit do: snapshot the stage (the old picture) for
// BeginTransition, one step per elapsed time until a step reports the end, EndTransition, then
// the new picture on the stage. An error in a step or in BeginTransition ends the run and is
// reported in `error`, like the kit's boundary.
RunResult RunTransition(TDXTransition& transition, const Picture& from, const Picture& to,
                        const std::vector<int32_t>& elapsed, int32_t duration);

// Elapsed times 0, 1000/fps, ... below duration, then duration (the mervo program's rule).
std::vector<int32_t> StepTimes(int32_t duration, int32_t fps);

}  // namespace testhost
