#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "simd/byte_masks.h"

namespace kestrow {
namespace {

// Every kernel this build holds, each behind the same four calls, so that one test checks them
// all against the definition, whichever the build pins and whatever this CPU runs. `vector` is
// the kernel's vector type (void for one without).
#define KESTROW_KERNEL(name, space, runs, vector)                                   \
  struct name {                                                                     \
    using Vector = vector;                                                          \
    static bool available() { return runs; }                                        \
    template <ByteSet... kSets>                                                     \
    static WordMasks<sizeof...(kSets)> word(const unsigned char* bytes) {           \
      return simd::space::word_masks<kSets...>(bytes);                              \
    }                                                                               \
    template <ByteSet kSet, typename Visit>                                         \
    static bool each(const unsigned char* bytes, std::size_t length, Visit visit) { \
      return simd::space::for_each_equal<kSet>(bytes, length, visit);               \
    }                                                                               \
    template <ByteSet kSet, ByteSet kCommon>                                        \
    static bool may(const unsigned char* bytes, std::size_t length) {               \
      return simd::space::may_hold<kSet, kCommon>(bytes, length);                   \
    }                                                                               \
    template <ByteSet kSet>                                                         \
    static std::size_t first(const unsigned char* bytes) {                          \
      return simd::space::find_first<kSet>(bytes);                                  \
    }                                                                               \
  };

KESTROW_KERNEL(Portable, portable, true, void)
#ifdef KESTROW_HAVE_SSE2_KERNEL
KESTROW_KERNEL(Sse2, sse2, true, simd::sse2::Vector)
#endif
#ifdef KESTROW_HAVE_AVX2_KERNEL
KESTROW_KERNEL(Avx2, avx2, simd::kCpuHasAvx2, simd::avx2::Vector)
#endif
#ifdef KESTROW_HAVE_NEON_KERNEL
KESTROW_KERNEL(Neon, neon, true, simd::neon::Vector)
#endif
#ifdef __wasm_simd128__
KESTROW_KERNEL(Wasm, wasm, true, simd::wasm::Vector)
#endif

template <typename Kernel>
class Kernels : public ::testing::Test {};
using AllKernels = ::testing::Types<Portable
#ifdef KESTROW_HAVE_SSE2_KERNEL
                                    ,
                                    Sse2
#endif
#ifdef KESTROW_HAVE_AVX2_KERNEL
                                    ,
                                    Avx2
#endif
#ifdef KESTROW_HAVE_NEON_KERNEL
                                    ,
                                    Neon
#endif
#ifdef __wasm_simd128__
                                    ,
                                    Wasm
#endif
                                    >;
TYPED_TEST_SUITE(Kernels, AllKernels);

// Sets like those the program names: several members, the zero byte, and a lone member.
constexpr ByteSet kThree = byte_set({' ', '.', '\n'});
// Four members with the same low four bits: a kernel that tells members by those bits cannot.
constexpr ByteSet kSameLowBits = byte_set({'\t', ')', 'I', 'y'});
static_assert(nibble_table<kThree>().usable && !nibble_table<kSameLowBits>().usable);
constexpr ByteSet kWithZero = byte_set({'[', 0});
constexpr ByteSet kOne = byte_set({'\r'});
constexpr ByteSet kRare = byte_set({'\r', 0x1A});
constexpr ByteSet kCommon = byte_set({'\n', '\t', ' ', 0});

// The mask of the members of `set` among the kWordSize bytes at `bytes`, one byte at a time.
std::uint64_t plain_mask(const unsigned char* bytes, ByteSet set) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kWordSize; ++i) {
    if (contains(set, bytes[i])) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

// Neighbours of the members and near misses: the members themselves, tab, CR, "/", "-", "]", 0xFF
// and the bytes that differ from a member in the top bit alone.
const unsigned char kFillers[] = {'a', ' ', '.',  '\n', '[',  0,    '\t', '\r', '/',
                                  '-', ']', 0xFF, 0xA0, 0x8A, 0xDB, 0x80, 0x1A};

// Every byte value at every place of a word, among every filler: the masks are the definition's.
TYPED_TEST(Kernels, MasksFollowTheDefinition) {
  if (!TypeParam::available()) GTEST_SKIP() << "this CPU cannot run the kernel";
  alignas(64) unsigned char word[kWordSize + 32];
  for (const unsigned char filler : kFillers) {
    for (std::size_t at = 0; at < kWordSize; ++at) {
      for (unsigned value = 0; value < 256; ++value) {
        std::memset(word, filler, sizeof(word));
        word[at] = static_cast<unsigned char>(value);
        word[(at * 7 + 3) % kWordSize] = static_cast<unsigned char>(value);
        const auto masks = TypeParam::template word<kThree, kWithZero, kOne, kSameLowBits>(word);
        ASSERT_EQ(masks[0], plain_mask(word, kThree)) << "value " << value << " at " << at;
        ASSERT_EQ(masks[1], plain_mask(word, kWithZero)) << "value " << value << " at " << at;
        ASSERT_EQ(masks[2], plain_mask(word, kOne)) << "value " << value << " at " << at;
        ASSERT_EQ(masks[3], plain_mask(word, kSameLowBits)) << "value " << value << " at " << at;
      }
    }
  }
}

// A vector type with the optional whole-word operations (see vector_kernel.inc).
template <typename Vector>
concept HasWordMask = requires(const unsigned char* p, typename Vector::Bytes* parts) {
  Vector::load_word(p, parts);
  { Vector::word_mask(parts) } -> std::same_as<std::uint64_t>;
};

// The whole-word mask, where a kernel has one, marks exactly the bytes whose lanes are all ones,
// in order, from any alignment: each byte alone, and patterns in which every byte's neighbours
// differ.
TYPED_TEST(Kernels, WordMaskMarksTheBytesSet) {
  using Vector = typename TypeParam::Vector;
  if constexpr (!HasWordMask<Vector>) {
    GTEST_SKIP() << "the kernel has no whole-word mask";
  } else {
    if (!TypeParam::available()) GTEST_SKIP() << "this CPU cannot run the kernel";
    std::vector<std::uint64_t> patterns = {0, ~std::uint64_t{0}, 0x5555555555555555u,
                                           0x8000000000000001u, 0x0123456789ABCDEFu};
    for (std::size_t i = 0; i < kWordSize; ++i) {
      patterns.push_back(std::uint64_t{1} << i);
      patterns.push_back(~(std::uint64_t{1} << i));
    }
    alignas(64) unsigned char bytes[kWordSize + 1];
    for (const std::size_t offset : {std::size_t{0}, std::size_t{1}}) {
      for (const std::uint64_t pattern : patterns) {
        for (std::size_t i = 0; i < kWordSize; ++i) {
          bytes[offset + i] = (pattern >> i & 1) != 0 ? 0xFF : 0;
        }
        typename Vector::Bytes parts[kWordSize / Vector::kWidth];
        Vector::load_word(bytes + offset, parts);
        EXPECT_EQ(Vector::word_mask(parts), pattern)
            << std::hex << "pattern " << pattern << " at offset " << offset;
      }
    }
  }
}

// A vector type with the optional lookup by a byte's low four bits (see vector_kernel.inc).
template <typename Vector>
concept HasLookup = requires(typename Vector::Bytes x) {
  Vector::by_low_nibble(x, x);
};

// The lookup, where a kernel has one, takes the entry of a byte's low four bits: every byte value,
// each lane with every high four bits.
TYPED_TEST(Kernels, LookupTakesTheEntryOfTheLowBits) {
  using Vector = typename TypeParam::Vector;
  if constexpr (!HasLookup<Vector>) {
    GTEST_SKIP() << "the kernel has no lookup";
  } else {
    if (!TypeParam::available()) GTEST_SKIP() << "this CPU cannot run the kernel";
    unsigned char entries[16];
    for (unsigned n = 0; n < 16; ++n) entries[n] = static_cast<unsigned char>(0xF0 - 7 * n);
    const typename Vector::Bytes table = Vector::load(entries);
    for (unsigned first = 0; first < 256; first += Vector::kWidth) {
      unsigned char bytes[Vector::kWidth];
      unsigned char got[Vector::kWidth];
      for (unsigned i = 0; i < Vector::kWidth; ++i) {
        bytes[i] = static_cast<unsigned char>(first + i * 17);
      }
      const typename Vector::Bytes found = Vector::by_low_nibble(table, Vector::load(bytes));
      std::memcpy(got, &found, sizeof(got));
      for (unsigned i = 0; i < Vector::kWidth; ++i) {
        EXPECT_EQ(got[i], entries[bytes[i] & 0x0F]) << "byte " << int{bytes[i]} << " in lane " << i;
      }
    }
  }
}

// Every byte value at every third place of two words, among bare line feeds, text or CRs, in a
// block that ends within the second word with members after it: the visits are exactly the
// members within the block, in order, and stop where the visit says; the whole-block check never
// says no to a block that holds one, nor yes to words of common bytes alone.
TYPED_TEST(Kernels, VisitsAndChecksFollowTheDefinition) {
  if (!TypeParam::available()) GTEST_SKIP() << "this CPU cannot run the kernel";
  const unsigned char fillers[] = {'\n', 'a', '\r', 0x0B, 0x20, 0xFF, '\t', 0};
  unsigned char bytes[3 * kWordSize] = {};
  for (const unsigned char filler : fillers) {
    for (std::size_t length : {2 * kWordSize, kWordSize + 37}) {
      for (std::size_t at = 0; at < length; at += 3) {
        for (unsigned value = 0; value < 256; ++value) {
          std::memset(bytes, filler, sizeof(bytes));
          std::memset(bytes + length, '\r', 3);  // past the block: not its members
          bytes[at] = static_cast<unsigned char>(value);
          std::vector<std::size_t> want;
          for (std::size_t i = 0; i < length; ++i) {
            if (contains(kRare, bytes[i])) want.push_back(i);
          }
          std::vector<std::size_t> got;
          const bool whole = TypeParam::template each<kRare>(bytes, length, [&](std::size_t i) {
            got.push_back(i);
            return bytes[i] != 0x1A;  // stop at a Ctrl-Z
          });
          std::vector<std::size_t> until_stop;
          for (std::size_t i : want) {
            until_stop.push_back(i);
            if (bytes[i] == 0x1A) break;
          }
          ASSERT_EQ(got, until_stop) << "value " << value << " at " << at << " of " << length;
          ASSERT_EQ(whole, until_stop == want && (want.empty() || bytes[want.back()] != 0x1A));
          const bool may = TypeParam::template may<kRare, kCommon>(bytes, length);
          if (!want.empty()) {
            ASSERT_TRUE(may) << "value " << value << " at " << at;
          }
          // Whole words are read: the CRs past the block's end stand in the last one.
          bool common_words = true;
          for (std::size_t i = 0; i < words_for(length) * kWordSize; ++i) {
            common_words = common_words && contains(kCommon, bytes[i]);
          }
          if (common_words) {
            ASSERT_FALSE(may) << "value " << value << " at " << at << " among " << int{filler};
          }
        }
      }
    }
  }
}

// The first member is found wherever it stands, whatever stands after it (a later member, bytes
// that make word arithmetic borrow).
TYPED_TEST(Kernels, FindFirstIsTheFirstMember) {
  if (!TypeParam::available()) GTEST_SKIP() << "this CPU cannot run the kernel";
  constexpr ByteSet kStops = byte_set({']', '\n', 0});
  for (const unsigned char stop :
       {static_cast<unsigned char>(']'), static_cast<unsigned char>('\n'),
        static_cast<unsigned char>(0)}) {
    for (const unsigned char after :
         {static_cast<unsigned char>(']'), static_cast<unsigned char>(0),
          static_cast<unsigned char>(1), static_cast<unsigned char>(0x80)}) {
      for (std::size_t at = 0; at < 40; ++at) {
        unsigned char bytes[80];
        std::memset(bytes, 'x', sizeof(bytes));
        bytes[at] = stop;
        bytes[at + 1] = after;
        bytes[48] = 0;
        EXPECT_EQ(TypeParam::template first<kStops>(bytes), at)
            << "stop " << int{stop} << " at " << at << " before " << int{after};
      }
    }
  }
}

// What callers reach, with whatever kernel this build and CPU choose: a block's masks, and the
// visits, agree with the portable kernel.
TEST(ByteMasks, ChosenKernelAgreesWithPortable) {
  alignas(64) unsigned char block[4 * kWordSize];
  unsigned seed = 3;
  for (unsigned char& c : block) {
    seed = seed * 1103515245u + 12345u;
    c = kFillers[(seed >> 16) % sizeof(kFillers)];
  }
  WordMasks<2> chosen[4];
  block_masks<kThree, kWithZero>(block, 4, chosen);
  for (std::size_t word = 0; word < 4; ++word) {
    const auto want = simd::portable::word_masks<kThree, kWithZero>(block + word * kWordSize);
    EXPECT_EQ(chosen[word], want) << "word " << word;
  }
  std::vector<std::size_t> got;
  std::vector<std::size_t> want;
  for_each_equal<kRare>(block, sizeof(block) - 5, [&](std::size_t i) {
    got.push_back(i);
    return true;
  });
  simd::portable::for_each_equal<kRare>(block, sizeof(block) - 5, [&](std::size_t i) {
    want.push_back(i);
    return true;
  });
  EXPECT_EQ(got, want);
  EXPECT_TRUE((may_hold<kRare, kCommon>(block, sizeof(block))));
}

#ifdef KESTROW_SIMD_RUNTIME_CHOICE
// KESTROW_SIMD pins a kernel by its exact name where this CPU runs it; anything else, unset or
// empty leaves the best that the CPU runs.
TEST(ByteMasks, ThePinnedKernelIsTakenOnlyByItsName) {
  const simd::Kernel best = simd::choose_kernel(nullptr);
  for (const simd::NamedKernel& held : simd::kHeldKernels) {
    const std::string name(held.name);
    EXPECT_EQ(simd::choose_kernel(name.c_str()), held.runs ? held.kernel : best) << name;
    EXPECT_EQ(simd::choose_kernel((name + " ").c_str()), best) << name;
  }
  for (const char* other : {"", "AVX2", "Portable", "sse", "avx512", "auto", "portable,sse2"}) {
    EXPECT_EQ(simd::choose_kernel(other), best) << other;
  }
#ifdef KESTROW_HAVE_AVX2_KERNEL
  EXPECT_EQ(best, simd::kCpuHasAvx2 ? simd::Kernel::kAvx2 : simd::Kernel::kBaseline);
#endif
}
#endif

}  // namespace
}  // namespace kestrow
