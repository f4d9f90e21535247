// The kernel of AArch64's Advanced SIMD (NEON, 128-bit vectors), which every 64-bit ARM CPU has:
// its vector type, with the vector kernel (vector_kernel.inc) in the namespace simd::neon.
//
// NEON has no instruction that gathers the top bits of a vector's lanes. For one vector, each lane
// is ANDed with a weight, bit i % 8 for lane i, and neighbouring lanes are added pairwise until
// each sum holds the bits of eight lanes. A whole word is loaded de-interleaved into four vectors
// and reduced at once (load_word, word_mask): three shifts with insertion and one narrowing shift
// give its 64-bit mask.

#ifndef KESTROW_SIMD_NEON_KERNEL_H_
#define KESTROW_SIMD_NEON_KERNEL_H_

#include <arm_neon.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "simd/byte_set.h"

namespace kestrow::simd::neon {

struct Vector {
  using Bytes = uint8x16_t;
  static constexpr std::size_t kWidth = 16;
  static Bytes load(const unsigned char* p) { return vld1q_u8(p); }
  static Bytes splat(unsigned char b) { return vdupq_n_u8(b); }
  static Bytes equal(Bytes x, Bytes y) { return vceqq_u8(x, y); }
  static Bytes either(Bytes x, Bytes y) { return vorrq_u8(x, y); }
  static Bytes both(Bytes x, Bytes y) { return vandq_u8(x, y); }
  static Bytes flip(Bytes x, Bytes y) { return veorq_u8(x, y); }
  static Bytes add_saturated(Bytes x, Bytes y) { return vqaddq_u8(x, y); }
  static Bytes by_low_nibble(Bytes table, Bytes x) {
    return vqtbl1q_u8(table, vandq_u8(x, vdupq_n_u8(0x0F)));
  }

  // Lane i's weight, bit i % 8: ANDed with lanes that are all ones or zero, the sum of eight
  // neighbours starting at a multiple of eight is their mask byte.
  static Bytes weights() {
    constexpr std::uint64_t kWeights = 0x8040201008040201u;
    return vreinterpretq_u8_u64(vdupq_n_u64(kWeights));
  }

  static std::uint32_t top_bits(Bytes x) {
    // Each lane all ones where its top bit is set, weighed, and summed three times pairwise: the
    // first two lanes hold the mask.
    const Bytes marked =
        vandq_u8(vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(x), 7)), weights());
    Bytes sums = vpaddq_u8(marked, marked);
    sums = vpaddq_u8(sums, sums);
    sums = vpaddq_u8(sums, sums);
    return vgetq_lane_u16(vreinterpretq_u16_u8(sums), 0);
  }

  // The word at p as four vectors, de-interleaved: byte 4i + j of the word is lane i of part j.
  static void load_word(const unsigned char* p, Bytes* parts) {
    const uint8x16x4_t lanes = vld4q_u8(p);
    parts[0] = lanes.val[0];
    parts[1] = lanes.val[1];
    parts[2] = lanes.val[2];
    parts[3] = lanes.val[3];
  }

  // The mask of a word from its four de-interleaved vectors, whose every lane is all ones or zero.
  // Shifting each part in under the next leaves in every lane the bits of bytes 4i to 4i + 3,
  // twice over (bits 0-3 and 4-7); a narrowing shift takes four bits of each lane, in order.
  static std::uint64_t word_mask(const Bytes* parts) {
    const Bytes low = vsriq_n_u8(parts[1], parts[0], 1);
    const Bytes high = vsriq_n_u8(parts[3], parts[2], 1);
    Bytes all = vsriq_n_u8(high, low, 2);
    all = vsriq_n_u8(all, all, 4);
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(all), 4)), 0);
  }
};

#include "simd/vector_kernel.inc"

}  // namespace kestrow::simd::neon

#endif  // KESTROW_SIMD_NEON_KERNEL_H_
