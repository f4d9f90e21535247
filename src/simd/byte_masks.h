// Masks of chosen bytes, a word of kWordSize bytes at a time: the only code that knows the CPU.
// A caller names its sets of bytes at compile time (byte_set.h); the kernel of the build's target
// loads the input and marks the members. Nothing here knows what the bytes mean.
//
// The kernels: portable 64-bit words on every CPU; SSE2 on x86-64, with AVX2 chosen once at run
// time on a CPU that has it; NEON on 64-bit ARM; WebAssembly SIMD in the browser. A build pins one
// with the CMake option KESTROW_SIMD (portable, sse2, avx2 or neon), so that each can be tested
// and counted on one machine; by default the target's best is taken. All give the same answers.
//
// Reading: the functions read whole vectors, so each says how far past its bytes it may read.

#ifndef KESTROW_SIMD_BYTE_MASKS_H_
#define KESTROW_SIMD_BYTE_MASKS_H_

#include <cstddef>

#include "simd/byte_set.h"
#include "simd/portable_kernel.h"

#if defined(KESTROW_SIMD_PORTABLE)
// The portable kernel alone.
#elif defined(__wasm_simd128__)
#include "simd/wasm_kernel.h"
#elif defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include "simd/neon_kernel.h"
#define KESTROW_HAVE_NEON_KERNEL 1
#elif defined(__SSE2__) || defined(_M_X64)
#include "simd/x86_kernels.h"
#define KESTROW_HAVE_SSE2_KERNEL 1
#endif

namespace kestrow {

namespace simd {
// The kernel that every call takes, or that a call takes where the CPU has no AVX2.
#if defined(KESTROW_SIMD_PORTABLE)
namespace baseline = portable;
#elif defined(KESTROW_SIMD_AVX2)
#ifndef __AVX2__
#error "KESTROW_SIMD=avx2 builds with -mavx2"
#endif
namespace baseline = avx2;
#elif defined(__wasm_simd128__)
namespace baseline = wasm;
#elif defined(KESTROW_HAVE_NEON_KERNEL)
namespace baseline = neon;
#elif defined(KESTROW_HAVE_SSE2_KERNEL)
namespace baseline = sse2;
#if defined(KESTROW_HAVE_AVX2_KERNEL) && !defined(KESTROW_SIMD_SSE2)
#define KESTROW_SIMD_RUNTIME_CHOICE 1
#endif
#else
namespace baseline = portable;
#endif
}  // namespace simd

// Fills masks[0] to masks[words - 1] with the masks of kSets for the `words` words at `bytes`.
// `bytes` needs no alignment; every byte of the words is read.
template <ByteSet... kSets>
inline void block_masks(const unsigned char* bytes, std::size_t words,
                        WordMasks<sizeof...(kSets)>* masks) {
#ifdef KESTROW_SIMD_RUNTIME_CHOICE
  if (simd::kCpuHasAvx2) {
    simd::avx2::block_masks<kSets...>(bytes, words, masks);
    return;
  }
#endif
  simd::baseline::block_masks<kSets...>(bytes, words, masks);
}

// Calls visit(i) for the place i of each of the `length` bytes at `bytes` that is a member of
// kSet, in order, until a call returns false; returns false when one did. Whole words are read:
// the bytes up to the next multiple of kWordSize past the end must be readable.
template <ByteSet kSet, typename Visit>
inline bool for_each_equal(const unsigned char* bytes, std::size_t length, Visit visit) {
#ifdef KESTROW_SIMD_RUNTIME_CHOICE
  if (simd::kCpuHasAvx2) return simd::avx2::for_each_equal<kSet>(bytes, length, visit);
#endif
  return simd::baseline::for_each_equal<kSet>(bytes, length, visit);
}

// False when none of the `length` bytes at `bytes` is a member of kSet; true when one may be: a
// few other bytes may count, but never those of kCommon, which the caller expects to be common.
// Cheaper than for_each_equal on bytes that hold no member; whole words are read, as there.
template <ByteSet kSet, ByteSet kCommon>
inline bool may_hold(const unsigned char* bytes, std::size_t length) {
#ifdef KESTROW_SIMD_RUNTIME_CHOICE
  if (simd::kCpuHasAvx2) return simd::avx2::may_hold<kSet, kCommon>(bytes, length);
#endif
  return simd::baseline::may_hold<kSet, kCommon>(bytes, length);
}

// Returns the place of the first byte at `bytes` that is a member of kSet. There must be one, and
// 32 bytes must be readable from it on. For short searches: inline, without the run-time choice.
template <ByteSet kSet>
inline std::size_t find_first(const unsigned char* bytes) {
  return simd::baseline::find_first<kSet>(bytes);
}

}  // namespace kestrow

#endif  // KESTROW_SIMD_BYTE_MASKS_H_
