#pragma once

// BRIVO_ADDRESS_SANITIZER is defined when the address sanitizer is on, with GCC or clang.
#if defined(__SANITIZE_ADDRESS__)
#define BRIVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIVO_ADDRESS_SANITIZER 1
#endif
#endif
