// Whether this build runs under AddressSanitizer: its shadow memory needs the address space and
// inflates what a process holds, so tests of memory limits skip under it.
#pragma once

namespace testhost {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

}  // namespace testhost
