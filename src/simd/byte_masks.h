// Masks of chosen bytes, a word of kWordSize bytes at a time: the only code that knows the CPU.
// A caller names its sets of bytes at compile time (byte_set.h); the kernel chosen for the run
// loads the input and marks the members. Nothing here knows what the bytes mean.
//
// The kernels: portable 64-bit words on every CPU; SSE2 on x86-64, and AVX2 on the x86-64 CPUs
// that have it; NEON on 64-bit ARM; WebAssembly SIMD in the browser. A build holds every kernel
// its target can run and takes the best the CPU runs, chosen once at start-up. KESTROW_SIMD in the
// environment (portable, sse2 or avx2 on x86-64; portable or neon on 64-bit ARM) pins one of them
// instead, so that each can be tested and counted from one build, or a fault in one CPU avoided; a
// value that names no kernel the build holds and the CPU runs is ignored. All give the same
// answers.
//
// A target that holds one kernel (WebAssembly) has no choice at run time; the CMake option
// KESTROW_SIMD=portable builds any target with the portable kernel alone.
//
// Reading: the functions read whole vectors, so each says how far past its bytes it may read.

#ifndef KESTROW_SIMD_BYTE_MASKS_H_
#define KESTROW_SIMD_BYTE_MASKS_H_

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "simd/byte_set.h"
#include "simd/portable_kernel.h"

#if defined(KESTROW_SIMD_PORTABLE)
// The portable kernel alone.
#elif defined(__wasm_simd128__)
#include "simd/wasm_kernel.h"
#elif defined(__SSE2__) || defined(_M_X64)
#include "simd/x86_kernels.h"
#define KESTROW_HAVE_SSE2_KERNEL 1
#elif defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include "simd/neon_kernel.h"
#define KESTROW_HAVE_NEON_KERNEL 1
#endif

namespace kestrow {

namespace simd {

// The kernel that every CPU of the target runs: the one a run takes unless it chooses another.
#if defined(KESTROW_SIMD_PORTABLE)
namespace baseline = portable;
#elif defined(__wasm_simd128__)
namespace baseline = wasm;
#elif defined(KESTROW_HAVE_SSE2_KERNEL)
namespace baseline = sse2;
#define KESTROW_SIMD_RUNTIME_CHOICE 1
#elif defined(KESTROW_HAVE_NEON_KERNEL)
namespace baseline = neon;
#define KESTROW_SIMD_RUNTIME_CHOICE 1
#else
namespace baseline = portable;
#endif

// What a run may take: the baseline, the portable kernel, or a wider kernel that only some CPUs
// of the target run.
enum class Kernel : unsigned char { kBaseline, kPortable, kAvx2 };

// A kernel by the name that KESTROW_SIMD gives it, and whether this CPU runs it.
struct NamedKernel {
  std::string_view name;
  Kernel kernel;
  bool runs;
};

#ifdef KESTROW_SIMD_RUNTIME_CHOICE
// The kernels this build holds, best last: a run takes the last that this CPU runs.
inline const NamedKernel kHeldKernels[] = {
    {"portable", Kernel::kPortable, true},
#ifdef KESTROW_HAVE_SSE2_KERNEL
    {"sse2", Kernel::kBaseline, true},
#endif
#ifdef KESTROW_HAVE_NEON_KERNEL
    {"neon", Kernel::kBaseline, true},
#endif
#ifdef KESTROW_HAVE_AVX2_KERNEL
    {"avx2", Kernel::kAvx2, kCpuHasAvx2},
#endif
};

// The kernel named `pinned` (null when nothing is) if this build holds it and this CPU runs it,
// else the best that this CPU runs.
inline Kernel choose_kernel(const char* pinned) {
  const auto* const end = std::end(kHeldKernels);
  const auto* const named =
      pinned == nullptr ? end : std::find_if(std::begin(kHeldKernels), end, [&](const auto& held) {
        return held.runs && held.name == pinned;
      });
  if (named != end) return named->kernel;
  // The portable kernel, first, runs everywhere.
  return std::find_if(std::rbegin(kHeldKernels), std::rend(kHeldKernels),
                      [](const auto& held) { return held.runs; })
      ->kernel;
}

// The kernel of this run, chosen once at start-up.
inline const Kernel kChosenKernel = choose_kernel(std::getenv("KESTROW_SIMD"));
#endif

}  // namespace simd

// Fills masks[0] to masks[words - 1] with the masks of kSets for the `words` words at `bytes`.
// `bytes` needs no alignment; every byte of the words is read.
template <ByteSet... kSets>
inline void block_masks(const unsigned char* bytes, std::size_t words,
                        WordMasks<sizeof...(kSets)>* masks) {
#ifdef KESTROW_SIMD_RUNTIME_CHOICE
  switch (simd::kChosenKernel) {
#ifdef KESTROW_HAVE_AVX2_KERNEL
    case simd::Kernel::kAvx2:
      return simd::avx2::block_masks<kSets...>(bytes, words, masks);
#endif
    case simd::Kernel::kPortable:
      return simd::portable::block_masks<kSets...>(bytes, words, masks);
    default:
      break;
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
  switch (simd::kChosenKernel) {
#ifdef KESTROW_HAVE_AVX2_KERNEL
    case simd::Kernel::kAvx2:
      return simd::avx2::for_each_equal<kSet>(bytes, length, visit);
#endif
    case simd::Kernel::kPortable:
      return simd::portable::for_each_equal<kSet>(bytes, length, visit);
    default:
      break;
  }
#endif
  return simd::baseline::for_each_equal<kSet>(bytes, length, visit);
}

// False when none of the `length` bytes at `bytes` is a member of kSet; true when one may be: a
// few other bytes may count, but never those of kCommon, which the caller expects to be common.
// Cheaper than for_each_equal on bytes that hold no member; whole words are read, as there.
template <ByteSet kSet, ByteSet kCommon>
inline bool may_hold(const unsigned char* bytes, std::size_t length) {
#ifdef KESTROW_SIMD_RUNTIME_CHOICE
  switch (simd::kChosenKernel) {
#ifdef KESTROW_HAVE_AVX2_KERNEL
    case simd::Kernel::kAvx2:
      return simd::avx2::may_hold<kSet, kCommon>(bytes, length);
#endif
    case simd::Kernel::kPortable:
      return simd::portable::may_hold<kSet, kCommon>(bytes, length);
    default:
      break;
  }
#endif
  return simd::baseline::may_hold<kSet, kCommon>(bytes, length);
}

// Returns the place of the first byte at `bytes` that is a member of kSet. There must be one, and
// 32 bytes must be readable from it on. For short searches: inline, with the baseline's vectors
// whatever kernel the run takes (a test of the choice in the caller's loop costs its loop more
// than wider vectors would gain).
template <ByteSet kSet>
inline std::size_t find_first(const unsigned char* bytes) {
  return simd::baseline::find_first<kSet>(bytes);
}

}  // namespace kestrow

#endif  // KESTROW_SIMD_BYTE_MASKS_H_
