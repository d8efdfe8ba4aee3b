/*
 * Turns an author's text into a cast member, then its media, then a 32-bit copy of its picture.
 * Each step passes a failure on as nullptr or false, and LoadCastBitmap changes the caller's
 * bitmap only after the picture has been unpacked.
 */
#include "framework/cast_bitmap.h"

#include "imaging/text_helpers.h"
#include "platform/graphics/bitmap.h"
#include "platform/kit/classes.h"
#include "platform/kit/movie.h"

TDXMember* FindCastMember(TDXTransition& transition, const std::string& name,
                          const std::string& cast_lib_name) {
  TDXMovie* movie = transition.Movie();
  if (!movie) return nullptr;
  TDXCastLib* lib =
      cast_lib_name.empty() ? movie->CastLibByNumber(1) : movie->CastLibByName(cast_lib_name);
  // The name search takes no cast library and runs even when lib is null; only the lookup by
  // number needs lib. A member actually named "12" is therefore found before member number 12 is
  // tried.
  if (TDXMember* member = movie->MemberByName(name)) return member;
  if (!lib || !text::IsNumeric(name)) return nullptr;
  // A name that is not a whole 32-bit number names no member.
  const auto number = text::StrToIntOrZero(name);
  if (!number) return nullptr;
  return movie->MemberByNumber(lib->Number(), *number);
}

TDXMedia* GetMemberMedia(TDXTransition& transition, const std::string& name,
                         const std::string& cast_lib_name) {
  TDXMember* member = FindCastMember(transition, name, cast_lib_name);
  return member ? member->Media() : nullptr;
}

bool LoadCastBitmap(TDXTransition& transition, const std::string& name,
                    const std::string& cast_lib_name, TBitmap& bitmap) {
  TDXMedia* media = GetMemberMedia(transition, name, cast_lib_name);
  if (!media) return false;
  TBitmap picture;  // the unpacked picture, released on return
  if (!media->GetPicture(picture)) return false;
  picture.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetWidth(picture.Width());
  bitmap.SetHeight(picture.Height());
  BitBlt(bitmap.Surface(), 0, 0, picture.Width(), picture.Height(), picture.Surface(), 0, 0);
  return true;
}
