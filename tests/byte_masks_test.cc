#include "textstream/byte_masks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kestrow {
namespace {

// The masks by their definition, one byte at a time.
WordMasks plain_masks(const unsigned char* bytes) {
  WordMasks masks{0, 0};
  for (std::size_t i = 0; i < kMaskWidth; ++i) {
    const unsigned char c = bytes[i];
    if (c == ' ' || c == '.' || c == '\n') masks.ends |= std::uint64_t{1} << i;
    if (c == '[' || c == 0) masks.rares |= std::uint64_t{1} << i;
  }
  return masks;
}

// Every byte value at every place of a word, among neighbours that are the delimiters and their
// near misses (tab, CR, "/", "-", "]", 0xFF): the word scan, the block scan (which may take
// another width on this CPU) and the definition agree, for a block of whole words and for one
// that ends within its last word, up to the zero byte after the block.
TEST(ClassifyBlock, MasksFollowTheDefinition) {
  const unsigned char fillers[] = {'a', ' ', '.', '\n', '[', 0, '\t', '\r', '/', '-', ']', 0xFF};
  alignas(64) unsigned char block[2 * kMaskWidth];
  for (unsigned char filler : fillers) {
    for (std::size_t at = 0; at < kMaskWidth; ++at) {
      for (unsigned value = 0; value < 256; ++value) {
        std::memset(block, filler, sizeof(block));
        block[at] = static_cast<unsigned char>(value);
        block[kMaskWidth + (at * 7) % kMaskWidth] = static_cast<unsigned char>(value);
        const WordMasks want = plain_masks(block);
        const WordMasks word = classify_word(block);
        ASSERT_EQ(word.ends, want.ends) << "value " << value << " at " << at;
        ASSERT_EQ(word.rares, want.rares) << "value " << value << " at " << at;
        for (std::size_t length : {2 * kMaskWidth - 1, kMaskWidth}) {
          const unsigned char after = block[length];
          block[length] = 0;
          const WordMasks first = plain_masks(block);
          const WordMasks second = plain_masks(block + kMaskWidth);
          // The masks say nothing past the byte after the block.
          const std::uint64_t known = ~std::uint64_t{0} >> (kMaskWidth - 1 - length % kMaskWidth);
          for (bool widest : {true, false}) {
            WordMasks blocks[2];
            classify_block(block, length, blocks, widest);
            ASSERT_EQ(blocks[0].ends, first.ends) << "value " << value << " at " << at;
            ASSERT_EQ(blocks[0].rares, first.rares) << "value " << value << " at " << at;
            ASSERT_EQ(blocks[1].ends & known, second.ends & known) << "value " << value;
            ASSERT_EQ(blocks[1].rares & known, second.rares & known) << "value " << value;
          }
          block[length] = after;
        }
      }
    }
  }
}

// Every byte value at every place of two words, among bare line feeds, text or CRs, and a block
// that ends within the second word with CRs after it: where this build finds CRs at all, it visits
// exactly those of the block, in order, and tells whether a Ctrl-Z is among them, also when a
// whole-block check comes first, with the widest vectors of this CPU and with the baseline's.
TEST(VisitCarriageReturns, VisitsFollowTheDefinition) {
  const unsigned char fillers[] = {'\n', 'a', '\r', 0x0B, 0x20, 0xFF};
  unsigned char bytes[2 * kMaskWidth + kMaskWidth] = {};
  for (unsigned char filler : fillers) {
    for (std::size_t length : {2 * kMaskWidth, kMaskWidth + 37}) {
      for (std::size_t at = 0; at < length; at += 3) {
        for (unsigned value = 0; value < 256; ++value) {
          std::memset(bytes, filler, sizeof(bytes));
          std::memset(bytes + length, '\r', 3);  // past the block: not its CRs
          bytes[at] = static_cast<unsigned char>(value);
          std::vector<std::size_t> want;
          bool want_ctrl_z = false;
          for (std::size_t i = 0; i < length; ++i) {
            if (bytes[i] == '\r') want.push_back(i);
            if (bytes[i] == 0x1A) want_ctrl_z = true;
          }
          for (bool widest : {true, false}) {
            for (bool check_first : {true, false}) {
              std::vector<std::size_t> got;
              bool ctrl_z = false;
              const auto visit = [&got](std::size_t cr) { got.push_back(cr); };
              if (!visit_carriage_returns(bytes, length, check_first, visit, &ctrl_z, widest)) {
                return;  // not found this way here
              }
              ASSERT_EQ(got, want) << "value " << value << " at " << at << " of " << length;
              ASSERT_EQ(ctrl_z, want_ctrl_z) << "value " << value << " at " << at;
            }
          }
        }
      }
    }
  }
}

// A tag's content stops at the first "]", line feed or zero byte, wherever it stands.
TEST(ClassifyBlock, TagStopIsTheFirstStop) {
  for (unsigned char stop : {static_cast<unsigned char>(']'), static_cast<unsigned char>('\n'),
                             static_cast<unsigned char>(0)}) {
    for (std::size_t at = 0; at < 40; ++at) {
      unsigned char bytes[64];
      std::memset(bytes, 'x', sizeof(bytes));
      bytes[at] = stop;
      bytes[at + 1] = ']';
      bytes[48] = 0;
      EXPECT_EQ(find_tag_stop(bytes), at) << "stop " << int{stop} << " at " << at;
    }
  }
}

}  // namespace
}  // namespace kestrow
