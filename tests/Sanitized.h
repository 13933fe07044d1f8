// Whether the tests run under AddressSanitizer or ThreadSanitizer, for the few
// that cannot (they need resources the sanitizer takes) or would take
// minutes there.
#pragma once

namespace q418::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace q418::test
