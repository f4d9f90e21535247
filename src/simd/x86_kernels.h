// The kernels of x86-64: SSE2, which every x86-64 CPU has, and AVX2, compiled in a region of its
// own for the CPUs found at run time to have it. Each defines its vector type and takes the vector
// kernel (vector_kernel.inc) in its own namespace.

#ifndef KESTROW_SIMD_X86_KERNELS_H_
#define KESTROW_SIMD_X86_KERNELS_H_

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KESTROW_HAVE_AVX2_KERNEL 1
#endif

#include "simd/byte_set.h"

// The vector type of an x86 kernel of `bits`-bit vectors, from the prefix and the integer suffix
// of its intrinsics' names, which are the same for SSE2 and AVX2 but for these.
#define KESTROW_X86_VECTOR(bits, prefix, suffix)                                             \
  struct Vector {                                                                            \
    using Bytes = __m##bits##i;                                                              \
    static constexpr std::size_t kWidth = (bits) / 8;                                        \
    static Bytes load(const unsigned char* p) {                                              \
      return prefix##_loadu_##suffix(reinterpret_cast<const Bytes*>(p));                     \
    }                                                                                        \
    static Bytes splat(unsigned char b) { return prefix##_set1_epi8(static_cast<char>(b)); } \
    static Bytes equal(Bytes x, Bytes y) { return prefix##_cmpeq_epi8(x, y); }               \
    static Bytes either(Bytes x, Bytes y) { return prefix##_or_##suffix(x, y); }             \
    static Bytes both(Bytes x, Bytes y) { return prefix##_and_##suffix(x, y); }              \
    static Bytes flip(Bytes x, Bytes y) { return prefix##_xor_##suffix(x, y); }              \
    static Bytes add_saturated(Bytes x, Bytes y) { return prefix##_adds_epu8(x, y); }        \
    static std::uint32_t top_bits(Bytes x) {                                                 \
      return static_cast<std::uint32_t>(prefix##_movemask_epi8(x));                          \
    }                                                                                        \
  };

namespace kestrow::simd::sse2 {

KESTROW_X86_VECTOR(128, _mm, si128)

#include "simd/vector_kernel.inc"

}  // namespace kestrow::simd::sse2

#ifdef KESTROW_HAVE_AVX2_KERNEL

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace kestrow::simd::avx2 {

KESTROW_X86_VECTOR(256, _mm256, si256)

#include "simd/vector_kernel.inc"

}  // namespace kestrow::simd::avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace kestrow::simd {

// True when the CPU running the program has AVX2 and the system keeps its registers: found once,
// at startup.
inline const bool kCpuHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace kestrow::simd

#endif  // KESTROW_HAVE_AVX2_KERNEL

#endif  // KESTROW_SIMD_X86_KERNELS_H_
