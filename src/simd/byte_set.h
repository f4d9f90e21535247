// Sets of byte values named at compile time, and the masks that mark their members in a word of
// input. A mask covers one word of kWordSize bytes: bit i stands for byte i of the word, in memory
// order, and is set when that byte is a member of the set.

#ifndef KESTROW_SIMD_BYTE_SET_H_
#define KESTROW_SIMD_BYTE_SET_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace kestrow {

// The bytes one mask covers.
constexpr std::size_t kWordSize = 64;

// The count of words that hold `length` bytes.
constexpr std::size_t words_for(std::size_t length) { return (length + kWordSize - 1) / kWordSize; }

// The most members a set can have.
constexpr std::size_t kMostInSet = 8;

// A set of byte values: `count` distinct members, in the order they were named.
struct ByteSet {
  unsigned char bytes[kMostInSet];
  std::size_t count;
};

// True when `byte` is a member of `set`.
constexpr bool contains(ByteSet set, unsigned char byte) {
  for (std::size_t i = 0; i < set.count; ++i) {
    if (set.bytes[i] == byte) return true;
  }
  return false;
}

// The set of `members`, each named once; a member named again is left out.
consteval ByteSet byte_set(std::initializer_list<unsigned char> members) {
  ByteSet set{};
  for (const unsigned char byte : members) {
    if (contains(set, byte)) continue;
    if (set.count == kMostInSet) throw "too many members for a ByteSet";
    set.bytes[set.count++] = byte;
  }
  return set;
}

// A cheap test that takes in every member of a set and few other bytes: a byte passes when its
// XOR with `key` is below `bound`.
struct XorBound {
  unsigned char key;
  unsigned bound;
};

// The test with the lowest bound for kSet that lets none of kCommon pass; the bound must come out
// at 0x80 or less.
template <ByteSet kSet, ByteSet kCommon>
consteval XorBound tightest_xor_bound() {
  XorBound best{0, 0x100};
  for (unsigned key = 0; key < 0x100; ++key) {
    unsigned bound = 0;
    for (std::size_t i = 0; i < kSet.count; ++i) {
      const unsigned above = (kSet.bytes[i] ^ key) + 1u;
      if (above > bound) bound = above;
    }
    bool lets_in = false;
    for (std::size_t i = 0; i < kCommon.count; ++i) {
      const unsigned char byte = kCommon.bytes[i];
      bool member = false;
      for (std::size_t k = 0; k < kSet.count; ++k) member = member || kSet.bytes[k] == byte;
      if (!member && (byte ^ key) < bound) lets_in = true;
    }
    if (bound < best.bound && !lets_in) best = XorBound{static_cast<unsigned char>(key), bound};
  }
  if (best.bound > 0x80) throw "no XOR bound for this set";
  return best;
}

// A table that tells the members of a set by their low four bits: a byte b is a member when it
// equals bytes[b & 0x0F]. Usable when no two members share their low four bits; where no member
// has them, the entry has other low bits, so that no byte equals it.
struct NibbleTable {
  std::array<unsigned char, 16> bytes;
  bool usable;
};

// The nibble table of kSet.
template <ByteSet kSet>
consteval NibbleTable nibble_table() {
  NibbleTable table{{}, true};
  for (unsigned n = 0; n < 16; ++n) table.bytes[n] = static_cast<unsigned char>(n ^ 1u);
  bool taken[16] = {};
  for (std::size_t i = 0; i < kSet.count; ++i) {
    const unsigned n = kSet.bytes[i] & 0x0Fu;
    table.usable = table.usable && !taken[n];
    taken[n] = true;
    table.bytes[n] = kSet.bytes[i];
  }
  return table;
}

// The masks of one word for each of several sets, in the order the sets were named.
template <std::size_t kSets>
using WordMasks = std::array<std::uint64_t, kSets>;

}  // namespace kestrow

#endif  // KESTROW_SIMD_BYTE_SET_H_
