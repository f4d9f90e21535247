#include "reformat/move_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace kestrow {
namespace {

using kestrow_test::crlf;
using kestrow_test::reformatted;

// Black's line repeats the move number of every length: short ones held in the line table, long
// ones beside it, and a short number after a long one repeated as itself.
TEST(MoveLines, BlackRepeatsNumbersOfEveryLength) {
  std::string input;
  std::string two_lines;
  for (std::size_t digits = 1; digits <= 40; ++digits) {
    const std::string number(digits, static_cast<char>('0' + digits % 10));
    input.append(number).append(". e4 e5 1. d4 d5\n");
    two_lines.append("\n").append(number).append(". e4\n");
    two_lines.append(number).append(". ...,e5\n1. d4\n1. ...,d5");
  }
  EXPECT_EQ(reformatted(input, true), crlf(two_lines));
}

}  // namespace
}  // namespace kestrow
