#pragma once
// Which sanitizer this build has: GCC names them with macros, clang with feature tests.
// SOAK_ASAN (AddressSanitizer), SOAK_TSAN (ThreadSanitizer), SOAK_SANITIZER (either).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define SOAK_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define SOAK_TSAN 1
#endif
#if defined(SOAK_ASAN) || defined(SOAK_TSAN)
#define SOAK_SANITIZER 1
#endif
