// The host's movie as the plug-in sees it: cast libraries by number and name, members by name
// and by (library, number), a member's name, and a bitmap member's picture.
//
// These are interfaces: the kit implements them over the host's services, tests over plain
// objects in memory.
#pragma once

#include <cstdint>
#include <string>

class TBitmap;

class TDXMedia {
 public:
  virtual ~TDXMedia() = default;
  // The picture ("Image" as "winDIB") unpacked into `picture`: 32 bits per pixel at the
  // picture's own width and height. False when the member has no picture in that format.
  virtual bool GetPicture(TBitmap& picture) = 0;
};

class TDXMember {
 public:
  virtual ~TDXMember() = default;
  virtual std::string Name() const = 0;
  virtual void SetName(const std::string& name) = 0;
  // The member's media object; nullptr when it has none.
  virtual TDXMedia* Media() = 0;
};

class TDXCastLib {
 public:
  virtual ~TDXCastLib() = default;
  virtual int32_t Number() const = 0;
};

class TDXMovie {
 public:
  virtual ~TDXMovie() = default;
  // nullptr when there is no such cast library or member.
  virtual TDXCastLib* CastLibByNumber(int32_t number) = 0;
  virtual TDXCastLib* CastLibByName(const std::string& name) = 0;
  virtual TDXMember* MemberByName(const std::string& name) = 0;
  virtual TDXMember* MemberByNumber(int32_t cast_lib, int32_t member) = 0;
};
