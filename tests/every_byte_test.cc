// Every byte value, in every place where the reformatter treats bytes differently, through the real
// streams and the reformatter, against the reference reformatter. Bytes of 0x80 and above are the
// point: `char` is signed on x86-64 and unsigned on ARM and in WebAssembly, so code that compares
// or indexes with a `char` can pass every test on one target and fail on another. This suite runs
// on each of them (under qemu-aarch64 for the arm64 preset, under Wine for Windows).

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "reference/reference_reformat.h"
#include "test_support.h"

namespace kestrow {
namespace {

using kestrow_test::reformatted;

// An input with one "@" in it, which each byte value takes in turn.
struct Place {
  const char* name;
  std::string input;
};

void PrintTo(const Place& place, std::ostream* os) { *os << place.name; }

// `length` bytes of ordinary move text, to push the byte under test to a block's edge.
std::string moves(std::size_t length) {
  std::string text;
  for (int number = 1; text.size() < length; ++number) {
    text += std::to_string(number) + ". e4 e5 ";
  }
  return text.substr(0, length);
}

class EveryByte : public ::testing::TestWithParam<Place> {};

TEST_P(EveryByte, WritesWhatTheReferenceWrites) {
  const std::string& input = GetParam().input;
  const std::size_t at = input.find('@');
  ASSERT_NE(at, std::string::npos);
  // The banner, which reformatted() checks and takes off.
  const std::size_t banner = kestrow_reference::reference_reformat("", false).size();
  int failures = 0;
  for (int value = 0; value < 256 && failures < 4; ++value) {
    std::string bytes = input;
    bytes[at] = static_cast<char>(value);
    for (bool two_lines : {false, true}) {
      std::string expected = kestrow_reference::reference_reformat(bytes, two_lines);
      std::string got = reformatted(bytes, two_lines);
      if (got != expected.substr(banner)) {
        ++failures;
        ADD_FAILURE() << "byte 0x" << std::hex << value << std::dec
                      << (two_lines ? " with /2" : " in the default layout") << ": output differs";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, EveryByte,
    ::testing::Values(Place{"WholeInput", "@"}, Place{"FirstOfInput", "@1. e4 e5\n"},
                      Place{"InMoveNumber", "1@. e4 e5\n"}, Place{"FirstSlot", "1.@ e4 e5\n"},
                      Place{"WhiteMove", "1. @4 e5\n"}, Place{"BlackMove", "1. e4 @5 2. Nf3\n"},
                      Place{"AfterCarriageReturn", "1. e4\r@ e5\r\n"},
                      Place{"BeforeBracket", "1. e4 x@[Site \"x\"] e5\n"},
                      Place{"FirstOfTag", "[@vent \"x\"]\n1. e4\n"},
                      Place{"InEventName", "[Eve@t \"x\"]\n1. e4\n"},
                      Place{"AfterEventName", "[Event@\"x\"]\n1. e4\n"},
                      Place{"InTagValue", "[Site \"@\"]\n1. e4\n"},
                      Place{"LastOfLongestWord", std::string(510, 'x') + "@ 1. e4\n"},
                      Place{"LastOfDroppedWord", std::string(511, 'x') + "@ 1. e4\n"},
                      Place{"LastOfLongestTag", "[" + std::string(510, 'x') + "@] 1. e4\n"},
                      Place{"EndOfFirstWord", moves(63) + "@ 9. d4\n"},
                      Place{"StartOfSecondWord", moves(64) + "@ 9. d4\n"},
                      Place{"EndOfFirstRead", moves(511) + "@ 99. d4\n"},
                      Place{"StartOfSecondRead", moves(512) + "@ 99. d4\n"}));

}  // namespace
}  // namespace kestrow
