// The kit's side of the host's services: C++ objects over the interface tables the host hands
// in (settings streams, the movie with its cast libraries and members, a member's picture).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/kit/movie.h"
#include "platform/kit/stream.h"
#include "platform/protocol.h"

namespace kit {

// A settings stream over the host's stream table.
class THostStream : public TDXStream {
 public:
  explicit THostStream(MervoStream* stream) : stream_(stream) {}
  size_t Read(void* data, size_t size) override;
  size_t Write(const void* data, size_t size) override;

 private:
  MervoStream* stream_;
};

// A cast member of the host's movie; it is its own media object. The picture arrives as a
// packed DIB and is unpacked into a 32-bit bitmap.
class THostMember : public TDXMember, public TDXMedia {
 public:
  explicit THostMember(MervoMember* member) : member_(member) {}
  std::string Name() const override;
  void SetName(const std::string& name) override;
  TDXMedia* Media() override { return this; }
  bool GetPicture(TBitmap& picture) override;

 private:
  MervoMember* member_;
};

// The largest member picture the kit unpacks (a 256 MB bitmap); a DIB claiming more is refused
// before anything is allocated.
inline constexpr int64_t kMaxPicturePixels = int64_t(1) << 26;

// Unpacks a packed DIB into `picture`: 32 bits per pixel at the DIB's size. Raises
// std::runtime_error for bytes that are not a valid DIB.
void UnpackPicture(const uint8_t* dib, size_t size, TBitmap& picture);

// A cast library, known to the host by its number.
class THostCastLib : public TDXCastLib {
 public:
  explicit THostCastLib(int32_t number) : number_(number) {}
  int32_t Number() const override { return number_; }

 private:
  int32_t number_;
};

// The host's movie. The objects it hands out live as long as it does.
class THostMovie : public TDXMovie {
 public:
  explicit THostMovie(MervoMovie* movie) : movie_(movie) {}
  TDXCastLib* CastLibByNumber(int32_t number) override;
  TDXCastLib* CastLibByName(const std::string& name) override;
  TDXMember* MemberByName(const std::string& name) override;
  TDXMember* MemberByNumber(int32_t cast_lib, int32_t member) override;

 private:
  TDXCastLib* CastLib(int32_t number);
  TDXMember* Member(MervoMember* member);

  MervoMovie* movie_;
  std::map<int32_t, std::unique_ptr<THostCastLib>> cast_libs_;
  std::map<MervoMember*, std::unique_ptr<THostMember>> members_;
};

}  // namespace kit
