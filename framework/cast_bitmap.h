// Loading a bitmap cast member, named by the author, into a 32-bit bitmap when a run starts.
#pragma once

#include <string>

class TBitmap;
class TDXTransition;
class TDXMember;
class TDXMedia;

// The member: by name; failing that, when the name is numeric, by number in the cast library
// named `cast_lib_name` (the first cast library when the name is empty).
TDXMember* FindCastMember(TDXTransition& transition, const std::string& name,
                          const std::string& cast_lib_name);
TDXMedia* GetMemberMedia(TDXTransition& transition, const std::string& name,
                         const std::string& cast_lib_name);
// Loads the member's picture into `bitmap` at its own size and 32 bits per pixel. False, with
// `bitmap` untouched, when there is no such member or it has no picture.
bool LoadCastBitmap(TDXTransition& transition, const std::string& name,
                    const std::string& cast_lib_name, TBitmap& bitmap);
