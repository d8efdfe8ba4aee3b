/*
 * Wraps the host's function tables in the kit's own stream, movie, cast library and member
 * interfaces. Calls go straight through to the table, with status codes turned into return values
 * or exceptions. The movie makes a wrapper the first time a library or member is asked for and
 * keeps it, so repeated lookups give the same object. A member's picture travels as a packed DIB
 * that is borrowed from the host, unpacked into a bitmap and then given back.
 */
#include "platform/kit/host_bridge.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/dib/dib.h"
#include "platform/graphics/bitmap.h"

namespace kit {
namespace {

// The host's tables count in 32 bits; larger transfers go in pieces.
constexpr size_t kMaxPiece = 0x40000000;

// Hands the picture bytes back to the host however GetPicture leaves.
struct PictureLease {
  MervoMember* member;
  const uint8_t* dib;
  ~PictureLease() {
    // The release entry of the table is optional, so a host that leaves it null is not called.
    if (member->vtbl->release_picture) member->vtbl->release_picture(member, dib);
  }
};

}  // namespace

size_t THostStream::Read(void* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const uint32_t piece = uint32_t(std::min(size - done, kMaxPiece));
    const uint32_t got = stream_->vtbl->read(stream_, static_cast<uint8_t*>(data) + done, piece);
    done += std::min(got, piece);  // a host that claims more than it was asked for gets no more
    // A short piece ends the transfer, so the caller sees a total below `size` and no exception.
    if (got < piece) break;
  }
  return done;
}

size_t THostStream::Write(const void* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const uint32_t piece = uint32_t(std::min(size - done, kMaxPiece));
    const uint32_t put =
        stream_->vtbl->write(stream_, static_cast<const uint8_t*>(data) + done, piece);
    done += std::min(put, piece);
    if (put < piece) break;
  }
  return done;
}

std::string THostMember::Name() const {
  const char* name = member_->vtbl->get_name(member_);
  return name ? name : "";
}

void THostMember::SetName(const std::string& name) {
  if (MERVO_FAILED(member_->vtbl->set_name(member_, name.c_str()))) {
    // Name() asks the host again after the refusal, so the message shows the name the member has
    // now.
    throw std::runtime_error("The host refused to rename cast member " + Name());
  }
}

bool THostMember::GetPicture(TBitmap& picture) {
  const uint8_t* dib = nullptr;
  uint32_t size = 0;
  if (member_->vtbl->get_picture(member_, &dib, &size) != MERVO_S_OK) return false;
  // The lease starts before the empty check, so a call that succeeded with no bytes is released
  // too.
  PictureLease lease{member_, dib};
  if (!dib || size == 0) return false;
  try {
    UnpackPicture(dib, size, picture);
  } catch (const dib::EDibError& e) {
    throw std::runtime_error("The picture of cast member " + Name() +
                             " is not a valid bitmap: " + e.what());
  }
  return true;
}

void UnpackPicture(const uint8_t* data, size_t size, TBitmap& picture) {
  // Decoding comes before any change to `picture`, so a DIB that is refused leaves the bitmap as
  // it was.
  const dib::Image image = dib::DecodePackedDIB(data, size, kMaxPicturePixels);
  picture.SetPixelFormat(TPixelFormat::pf32bit);
  picture.SetSize(image.width, image.height);
  const size_t width = size_t(image.width);
  for (int32_t y = 0; y < image.height; ++y) {
    uint32_t* row = picture.Row32(y);
    if (!image.pixels.empty()) {
      std::memcpy(row, image.pixels.data() + size_t(y) * width, width * 4);
      continue;
    }
    // An indexed picture without expanded pixels: look each index up in the palette.
    const uint8_t* indices = image.indices.data() + size_t(y) * width;
    for (size_t x = 0; x < width; ++x) row[x] = ColorToPixel(image.palette[indices[x]]);
  }
}

TDXCastLib* THostMovie::CastLib(int32_t number) {
  // operator[] leaves an empty slot for a new number, which the next line fills.
  std::unique_ptr<THostCastLib>& lib = cast_libs_[number];
  if (!lib) lib = std::make_unique<THostCastLib>(number);
  return lib.get();
}

TDXMember* THostMovie::Member(MervoMember* member) {
  // Null must be caught before the map lookup, or "no such member" would gain a wrapper of its
  // own.
  if (!member) return nullptr;
  std::unique_ptr<THostMember>& m = members_[member];
  if (!m) m = std::make_unique<THostMember>(member);
  return m.get();
}

TDXCastLib* THostMovie::CastLibByNumber(int32_t number) {
  return movie_->vtbl->has_cast_lib(movie_, number) ? CastLib(number) : nullptr;
}

TDXCastLib* THostMovie::CastLibByName(const std::string& name) {
  int32_t number = 0;
  return movie_->vtbl->cast_lib_by_name(movie_, name.c_str(), &number) ? CastLib(number) : nullptr;
}

TDXMember* THostMovie::MemberByName(const std::string& name) {
  return Member(movie_->vtbl->member_by_name(movie_, name.c_str()));
}

TDXMember* THostMovie::MemberByNumber(int32_t cast_lib, int32_t member) {
  return Member(movie_->vtbl->member_by_number(movie_, cast_lib, member));
}

}  // namespace kit
