#pragma once
// OMBRIX_ASAN is defined in builds with the address sanitizer, whichever
// compiler made them: its allocator then replaces the C library's and every
// pool hands its blocks to it, so that each keeps its guard zones.

#if defined(__SANITIZE_ADDRESS__)
#define OMBRIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMBRIX_ASAN 1
#endif
#endif
