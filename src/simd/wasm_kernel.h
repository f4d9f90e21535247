// The kernel of WebAssembly SIMD (128-bit vectors), for the browser page: its vector type, with
// the vector kernel (vector_kernel.inc) in the namespace simd::wasm.

#ifndef KESTROW_SIMD_WASM_KERNEL_H_
#define KESTROW_SIMD_WASM_KERNEL_H_

#include <wasm_simd128.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "simd/byte_set.h"

namespace kestrow::simd::wasm {

struct Vector {
  using Bytes = v128_t;
  static constexpr std::size_t kWidth = 16;
  static Bytes load(const unsigned char* p) { return wasm_v128_load(p); }
  static Bytes splat(unsigned char b) { return wasm_u8x16_splat(b); }
  static Bytes equal(Bytes x, Bytes y) { return wasm_i8x16_eq(x, y); }
  static Bytes either(Bytes x, Bytes y) { return wasm_v128_or(x, y); }
  static Bytes both(Bytes x, Bytes y) { return wasm_v128_and(x, y); }
  static Bytes flip(Bytes x, Bytes y) { return wasm_v128_xor(x, y); }
  static Bytes add_saturated(Bytes x, Bytes y) { return wasm_u8x16_add_sat(x, y); }
  static std::uint32_t top_bits(Bytes x) { return wasm_i8x16_bitmask(x); }
};

#include "simd/vector_kernel.inc"

}  // namespace kestrow::simd::wasm

#endif  // KESTROW_SIMD_WASM_KERNEL_H_
