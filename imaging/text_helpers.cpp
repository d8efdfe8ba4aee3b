/*
 * Cuts string tails and reads decimal integers without exceptions. The two number functions
 * disagree on some texts: "1.5" passes IsNumeric but gives no integer, while "-5" fails it and
 * reads as -5.
 */
#include "imaging/text_helpers.h"

#include <cstdint>

namespace text {

std::string StrFrom(const std::string& s, int32_t n) {
  if (n < 1) n = 1;
  if (size_t(n) > s.size()) return {};
  return s.substr(size_t(n) - 1);
}

bool IsNumeric(const std::string& s) {
  int separators = 0;
  for (char c : s) {
    if (c == '.' || c == ',') {
      ++separators;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return separators <= 1;
}

std::optional<int32_t> StrToIntOrZero(const std::string& s) {
  size_t begin = 0, end = s.size();
  // Spaces and control characters: every byte up to and including the space.
  while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  if (begin == end) return 0;
  size_t i = begin;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  // A lone sign gives no value, unlike blank text, which gives 0.
  if (i == end) return std::nullopt;
  int64_t value = 0;
  for (; i < end; ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checking after each digit keeps value far from 64-bit overflow; the extra 1 lets 2147483648
    // through so that -2147483648 can be read.
    if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return int32_t(value);
}

}  // namespace text
