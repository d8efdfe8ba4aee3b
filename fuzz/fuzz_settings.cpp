// libFuzzer entry: an asset's settings read from arbitrary bytes, written back, read again, and
// a short run of its transition on a small stage.
//
// Input: byte 0 picks the asset class (in registration order), bytes 1 and 2 the stage's width
// and height (1 to 32 pixels), the rest is the settings stream.
//
// Every asset must read any bytes or raise the stream's error; what it writes must read back
// to the same bytes, the counting stream must count them exactly, and the run must end without
// a crash (an error that ends it is fine: the kit reports it and shows the new picture).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kit/classes.h"
#include "platform/kit/stream.h"
#include "platform/rtl/random.h"
#include "plugin/registration.h"
#include "tests/support/test_host.h"

namespace {

uint32_t FixedClock(void*) {
  return 45296789;
}

std::vector<const TDXClass*> AssetClasses() {
  MervoLibraryStartup();
  rtl::SetTimeOfDayClock(&FixedClock, nullptr);
  std::vector<const TDXClass*> classes;
  for (const TDXClassEntry& entry : ClassTable()) {
    if (entry.Class->Kind == TDXClassKind::Asset) classes.push_back(entry.Class);
  }
  return classes;
}

std::unique_ptr<TDXAsset> NewAsset(const TDXClass& cls) {
  std::unique_ptr<TDXAsset> asset(dynamic_cast<TDXAsset*>(cls.Create(nullptr)));
  if (!asset) __builtin_trap();
  asset->SetClass(&cls);
  return asset;
}

std::vector<uint8_t> Written(TDXAsset& asset) {
  TDXCountingStream counting;
  TDXMemoryStream stream;
  if (!asset.WriteSettings(counting) || !asset.WriteSettings(stream)) __builtin_trap();
  if (counting.Count() != stream.Bytes().size()) __builtin_trap();
  return stream.Bytes();
}

// Members the settings may name: "a" (also member 1) with a picture, "b" (member 2) with an
// empty one, "c" (member 3) with none.
void AddMembers(testhost::FakeMovie& movie) {
  movie.AddBitmap(1, 1, "a", testhost::Pattern(3, 2, 5));
  movie.AddBitmap(1, 2, "b", testhost::Picture(0, 0));
  movie.AddMember(1, 3, "c");
}

void RunTransition(TDXAsset& asset, int32_t width, int32_t height) {
  TDXTransitionInfo info;
  asset.Class()->GetTransitionInfo(info);
  std::unique_ptr<TDXTransition> transition(
      dynamic_cast<TDXTransition*>(info.TransitionClass->Create(&asset)));
  if (!transition) __builtin_trap();
  testhost::FakeMovie movie;
  AddMembers(movie);
  transition->SetMovie(&movie);
  const testhost::Picture from = testhost::Pattern(width, height, 1);
  const testhost::Picture to = testhost::Pattern(width, height, 2);
  const testhost::RunResult run =
      testhost::RunTransition(*transition, from, to, {0, 0, 700, 1400, 2000}, 2000);
  if (!(run.final_stage == to)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<const TDXClass*> classes = AssetClasses();
  if (size < 3) return -1;
  const TDXClass& cls = *classes[data[0] % classes.size()];
  const int32_t width = 1 + data[1] % 32, height = 1 + data[2] % 32;

  std::unique_ptr<TDXAsset> asset = NewAsset(cls);
  TDXMemoryStream input(std::vector<uint8_t>(data + 3, data + size));
  try {
    asset->ReadSettings(input);
  } catch (const EDXStreamError&) {
    // A short stream: the asset keeps what it read.
  }
  const std::vector<uint8_t> written = Written(*asset);

  std::unique_ptr<TDXAsset> again = NewAsset(cls);
  TDXMemoryStream stored(written);
  if (!again->ReadSettings(stored) || stored.Position() != written.size()) __builtin_trap();
  if (Written(*again) != written) __builtin_trap();

  RunTransition(*asset, width, height);
  return 0;
}
