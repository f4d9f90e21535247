// The portable kernel: 64-bit words, eight bytes at a time, on any CPU. Its searches call the C
// library's memchr, which is the fastest portable way to find a byte that is rare in a block.
// Offers what every kernel offers (see byte_masks.h) in the namespace simd::portable.

#ifndef KESTROW_SIMD_PORTABLE_KERNEL_H_
#define KESTROW_SIMD_PORTABLE_KERNEL_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "simd/byte_set.h"

namespace kestrow::simd::portable {

constexpr std::uint64_t kByteOnes = 0x0101010101010101u;
constexpr std::uint64_t kByteLows = 0x7F7F7F7F7F7F7F7Fu;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The eight bytes at `bytes` (any alignment) as a word whose lowest byte is the first in memory.
inline std::uint64_t load_word(const unsigned char* bytes) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, bytes, sizeof(word));
  } else {
    for (unsigned i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  }
  return word;
}

// The high bit of every byte of `lows` (bytes below 0x80) that differs from `value` (below 0x80),
// exactly: a byte's XOR with `value` is below 0x80, so adding 0x7F sets its high bit unless it was
// zero, and never carries into the next byte.
inline std::uint64_t differs(std::uint64_t lows, unsigned char value) {
  return (lows ^ (kByteOnes * value)) + kByteLows;
}

// The high bit of every byte of `word` that is no member of kSet (whose members are below 0x80).
template <ByteSet kSet>
inline std::uint64_t outside(std::uint64_t word, std::uint64_t lows) {
  static_assert(
      [] {
        for (std::size_t i = 0; i < kSet.count; ++i) {
          if (kSet.bytes[i] >= 0x80) return false;
        }
        return true;
      }(),
      "the portable masks take members below 0x80 only");
  std::uint64_t others = differs(lows, kSet.bytes[0]);
  for (std::size_t i = 1; i < kSet.count; ++i) others &= differs(lows, kSet.bytes[i]);
  return (others | word) & kHighBits;
}

// Gathers the high bits of the eight bytes (every other bit clear) into the low eight bits, byte
// i to bit i. Bit 8i + 7 times bit 49 - 7j of the multiplier lands on bit 56 + i + 7(i - j): each
// pair on a bit of its own, so nothing carries, and only the pairs with i = j in the top byte.
inline std::uint64_t gather(std::uint64_t high_bits) {
  return (high_bits * 0x0002040810204081u) >> 56;
}

// The masks of the kWordSize bytes at `word` for each of kSets. The masks are built for the bytes
// outside each set, and inverted once.
template <ByteSet... kSets>
inline WordMasks<sizeof...(kSets)> word_masks(const unsigned char* word) {
  static_assert(((kSets.count > 0) && ...), "a set needs a member");
  WordMasks<sizeof...(kSets)> others{};
  for (std::size_t part = 0; part < kWordSize / 8; ++part) {
    const std::uint64_t bytes = load_word(word + 8 * part);
    const std::uint64_t lows = bytes & kByteLows;
    std::size_t k = 0;
    ((others[k++] |= gather(outside<kSets>(bytes, lows)) << (8 * part)), ...);
  }
  std::transform(others.begin(), others.end(), others.begin(), [](std::uint64_t m) { return ~m; });
  return others;
}

// Fills masks[0] to masks[words - 1] with the masks of the `words` words at `bytes`.
// Out of line, once a block: the loop that calls it keeps its registers for its own work.
template <ByteSet... kSets>
[[gnu::noinline]] void block_masks(const unsigned char* bytes, std::size_t words,
                                   WordMasks<sizeof...(kSets)>* masks) {
  for (std::size_t word = 0; word < words; ++word) {
    masks[word] = word_masks<kSets...>(bytes + word * kWordSize);
  }
}

// Marks (high bit set) the bytes of `word` that equal `value`: the first byte marked is the first
// that equals `value`, and no byte before it is marked; bytes after it may be marked wrongly.
inline std::uint64_t bytes_equal(std::uint64_t word, unsigned char value) {
  const std::uint64_t x = word ^ (kByteOnes * value);
  // Subtracting one from every byte borrows only through a zero byte, so below the first zero
  // byte of x nothing borrows and a byte comes out marked only if it is zero.
  return (x - kByteOnes) & ~x & kHighBits;
}

template <ByteSet kSet>
inline std::size_t find_first(const unsigned char* bytes) {
  for (std::size_t i = 0;; i += 8) {
    const std::uint64_t word = load_word(bytes + i);
    std::uint64_t marks = 0;
    for (std::size_t m = 0; m < kSet.count; ++m) marks |= bytes_equal(word, kSet.bytes[m]);
    if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  }
}

// The place of the first `byte` among the `length` bytes at `bytes` from `from` on; `length` when
// there is none.
inline std::size_t next_place(const unsigned char* bytes, std::size_t length, unsigned char byte,
                              std::size_t from) {
  const void* at = std::memchr(bytes + from, byte, length - from);
  return at == nullptr ? length
                       : static_cast<std::size_t>(static_cast<const unsigned char*>(at) - bytes);
}

// The place of the first member of kSet but its first from `from` on; `length` when there is none.
template <ByteSet kSet>
inline std::size_t next_of_the_rest(const unsigned char* bytes, std::size_t length,
                                    std::size_t from) {
  std::size_t first = length;
  for (std::size_t m = 1; m < kSet.count; ++m) {
    const std::size_t at = next_place(bytes, length, kSet.bytes[m], from);
    if (at < first) first = at;
  }
  return first;
}

// Searches a memchr at a time: the first member as the common one, the rest together.
template <ByteSet kSet, typename Visit>
inline bool for_each_equal(const unsigned char* bytes, std::size_t length, Visit visit) {
  std::size_t common = next_place(bytes, length, kSet.bytes[0], 0);
  std::size_t rest = next_of_the_rest<kSet>(bytes, length, 0);
  for (;;) {
    if (common < rest) {
      if (!visit(common)) return false;
      common = next_place(bytes, length, kSet.bytes[0], common + 1);
    } else {
      if (rest == length) return true;
      if (!visit(rest)) return false;
      rest = next_of_the_rest<kSet>(bytes, length, rest + 1);
    }
  }
}

template <ByteSet kSet, ByteSet kCommon>
inline bool may_hold(const unsigned char* bytes, std::size_t length) {
  for (std::size_t m = 0; m < kSet.count; ++m) {
    if (std::memchr(bytes, kSet.bytes[m], length) != nullptr) return true;
  }
  return false;
}

}  // namespace kestrow::simd::portable

#endif  // KESTROW_SIMD_PORTABLE_KERNEL_H_
