// Small text helpers: the tail of a class name, the numeric test and the integer reading used
// when a cast member name is tried as a member number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace text {

// The characters of s from position n (the first is 1) to the end; empty past the end.
std::string StrFrom(const std::string& s, int32_t n);
// True when s holds only decimal digits with at most one "." or "," in all; "" is numeric.
bool IsNumeric(const std::string& s);
// s trimmed of spaces and control characters at both ends, as a decimal 32-bit integer; 0 for an
// empty text. A text that is not a whole number, or does not fit in 32 bits, gives no value.
std::optional<int32_t> StrToIntOrZero(const std::string& s);

}  // namespace text
