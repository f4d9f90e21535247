// Run-time checks of the streams' bounds, on in Debug builds and in AddressSanitizer builds, and
// compiled out of Release builds:
//  - KESTROW_CHECK(condition) stops the program with a message when `condition` is false;
//  - under AddressSanitizer, poison_past() and unpoison() mark bytes of a buffer that a client may
//    not touch, so that a byte read or written there stops the run with a report.
// KESTROW_CHECKS is 1 where the checks are on, KESTROW_ASAN where AddressSanitizer is.

#ifndef KESTROW_TEXTSTREAM_CHECKS_H_
#define KESTROW_TEXTSTREAM_CHECKS_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define KESTROW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROW_ASAN 1
#endif
#endif

#ifdef KESTROW_ASAN
#include <sanitizer/asan_interface.h>
#endif

#if !defined(NDEBUG) || defined(KESTROW_ASAN)
#define KESTROW_CHECKS 1
#define KESTROW_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::kestrow::check_failed(#condition, __FILE__, __LINE__))
#else
#define KESTROW_CHECKS 0
#define KESTROW_CHECK(condition) static_cast<void>(0)
#endif

namespace kestrow {

// Prints the check that failed, and where, and aborts.
[[noreturn]] inline void check_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

// Marks the bytes of the `size` at `bytes` from `from` on as out of bounds, and those before it as
// in bounds (under AddressSanitizer; nothing elsewhere).
inline void poison_past(const unsigned char* bytes, std::size_t from, std::size_t size) {
#ifdef KESTROW_ASAN
  ASAN_UNPOISON_MEMORY_REGION(bytes, from);
  ASAN_POISON_MEMORY_REGION(bytes + from, size - from);
#else
  static_cast<void>(bytes);
  static_cast<void>(from);
  static_cast<void>(size);
#endif
}

// Marks the `size` bytes at `bytes` as in bounds again.
inline void unpoison(const unsigned char* bytes, std::size_t size) {
  poison_past(bytes, size, size);
}

}  // namespace kestrow

#endif  // KESTROW_TEXTSTREAM_CHECKS_H_
