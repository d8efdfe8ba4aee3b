/*
 * Backs the tests with pictures in plain memory, a movie that records what it is asked, and a
 * driver for one transition run. Pictures pass to and from bitmaps as raw 32-bit rows, fourth byte
 * included. The movie owns its libraries and members and searches them in the order they were
 * added, so the first match wins. The driver works on copies of the two pictures and returns the
 * stage after each step.
 */
#include "tests/support/test_host.h"

#include <cstring>
#include <exception>

namespace testhost {

Picture MakePicture(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& f) {
  Picture p(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) p.At(x, y) = f(x, y);
  }
  return p;
}

Picture Pattern(int32_t w, int32_t h, uint32_t salt) {
  return MakePicture(w, h, [salt](int32_t x, int32_t y) {
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ salt * 2246822519u;
    v ^= v >> 13;
    return v & 0xFFFFFFu;
  });
}

void ToBitmap(const Picture& picture, TBitmap& bitmap) {
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetSize(picture.width, picture.height);
  for (int32_t y = 0; y < picture.height; ++y) {
    std::memcpy(bitmap.Row32(y), picture.pixels.data() + size_t(y) * picture.width,
                size_t(picture.width) * 4);
  }
}

Picture FromBitmap(TBitmap& bitmap) {
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  Picture p(bitmap.Width(), bitmap.Height());
  for (int32_t y = 0; y < p.height; ++y) {
    std::memcpy(p.pixels.data() + size_t(y) * p.width, bitmap.Row32(y), size_t(p.width) * 4);
  }
  return p;
}

bool FakeMember::GetPicture(TBitmap& out) {
  if (!has_picture) return false;
  ToBitmap(picture, out);
  return true;
}

FakeMovie::FakeMovie() {
  AddCastLib("Internal");
}

// Numbers follow the order of adding, from 1. The reference stays valid as more libraries come,
// since the vector holds pointers.
FakeCastLib& FakeMovie::AddCastLib(const std::string& name) {
  libs_.push_back(std::make_unique<FakeCastLib>(name, int32_t(libs_.size()) + 1));
  return *libs_.back();
}

FakeMember& FakeMovie::AddMember(int32_t cast_lib, int32_t number, const std::string& name) {
  members_.push_back({cast_lib, number, std::make_unique<FakeMember>()});
  members_.back().member->name = name;
  return *members_.back().member;
}

FakeMember& FakeMovie::AddBitmap(int32_t cast_lib, int32_t number, const std::string& name,
                                 const Picture& picture) {
  FakeMember& m = AddMember(cast_lib, number, name);
  m.has_picture = true;
  m.picture = picture;
  return m;
}

TDXCastLib* FakeMovie::CastLibByNumber(int32_t number) {
  // Logged before the search, so a failed lookup shows in the record too.
  lookups.push_back("lib " + std::to_string(number));
  for (auto& lib : libs_) {
    if (lib->number == number) return lib.get();
  }
  return nullptr;
}

TDXCastLib* FakeMovie::CastLibByName(const std::string& name) {
  lookups.push_back("lib '" + name + "'");
  for (auto& lib : libs_) {
    if (lib->name == name) return lib.get();
  }
  return nullptr;
}

TDXMember* FakeMovie::MemberByName(const std::string& name) {
  lookups.push_back("member '" + name + "'");
  for (auto& e : members_) {
    if (e.member->name == name) return e.member.get();
  }
  return nullptr;
}

TDXMember* FakeMovie::MemberByNumber(int32_t cast_lib, int32_t member) {
  lookups.push_back("member " + std::to_string(cast_lib) + ":" + std::to_string(member));
  for (auto& e : members_) {
    if (e.cast_lib == cast_lib && e.number == member) return e.member.get();
  }
  return nullptr;
}

RunResult RunTransition(TDXTransition& transition, const Picture& from, const Picture& to,
                        const std::vector<int32_t>& elapsed, int32_t duration) {
  RunResult run;
  // Surface() is not const; working on copies leaves the caller's pictures as they were.
  Picture stage = from;
  Picture source = to;
  const TRect rect{0, 0, from.width, from.height};
  try {
    Picture snapshot = stage;
    transition.BeginTransition(snapshot.Surface(), from.width, from.height, rect);
    for (int32_t e : elapsed) {
      const bool done =
          transition.StepTransition(source.Surface(), stage.Surface(), rect, e, duration);
      // Recorded before the end is checked, so the finishing step's frame is kept; a step that
      // throws adds neither entry.
      run.frames.push_back(stage);
      run.finished.push_back(done);
      if (done) break;
    }
  } catch (const std::exception& ex) {
    run.error = ex.what();
  }
  // The kit puts the new picture on the stage before it ends the transition.
  BitBlt(stage.Surface(), 0, 0, rect.right, rect.bottom, source.Surface(), 0, 0);
  // Runs after an error as well, but outside the try: an exception from here reaches the caller.
  transition.EndTransition();
  run.final_stage = stage;
  return run;
}

std::vector<int32_t> StepTimes(int32_t duration, int32_t fps) {
  std::vector<int32_t> times;
  for (int32_t k = 0;; ++k) {
    // Multiplying before dividing keeps rounding from adding up: 100 ms at 30 fps gives 0, 33, 66,
    // and k = 3 reaches 100, which is added once below. fps must be positive.
    const int32_t e = int32_t(int64_t(k) * 1000 / fps);
    if (e >= duration) break;
    times.push_back(e);
  }
  times.push_back(duration);
  return times;
}

}  // namespace testhost
