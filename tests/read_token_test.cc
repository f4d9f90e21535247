/*
 * Tests read_token on real scratch files read through a TextStream: where tokens are cut by a
 * delimiter set, what happens to zero bytes, carriage returns and Ctrl-Z, overflow at max_length,
 * tokens on either side of a 512-byte refill, and failed reads. The ReadTokenTest fixture writes
 * the bytes to a file and opens it, and open() must come before next(). Each next() makes one
 * read_token call and packs the status, text and delimiter into a Read, which is compared with ==.
 */
#include "reformat/read_token.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reformat/grammar.h"
#include "test_support.h"

namespace kestrow {
namespace {

// The default set of move text: space, full stop, "[" and line feed, the same set
// reference_reformat passes.
constexpr char kMoveSet[] = " .[\n";

// One call's result: status, token text and delimiter.
struct Read {
  int status;
  std::string token;
  char delimiter;
};

bool operator==(const Read& a, const Read& b) {
  return a.status == b.status && a.token == b.token && a.delimiter == b.delimiter;
}

std::ostream& operator<<(std::ostream& os, const Read& r) {
  return os << "{" << r.status << ", \"" << r.token << "\" (" << r.token.size() << "), "
            << static_cast<int>(r.delimiter) << "}";
}

// opened_ is set only after the open succeeds, because a failed ASSERT in open() returns early and
// TearDown must not close a stream that never opened.
class ReadTokenTest : public ::testing::Test {
 protected:
  void open(const std::string& bytes) {
    std::string path = kestrow_test::scratch_path("in");
    kestrow_test::write_file(path, bytes);
    ASSERT_TRUE(open_for_reading(&input_, path.c_str()));
    opened_ = true;
  }
  void TearDown() override {
    if (opened_) close_stream(&input_);
  }

  // Calls read_token once; the token is taken up to its zero, whole after a kOverflow, and left
  // empty after kAtEnd, which must not have touched the buffer.
  Read next(const char* set = kMoveSet, int max_length = kTokenSize) {
    // The buffer is filled with '#' first so that the test can see which bytes read_token wrote;
    // after kAtEnd its first byte must still be '#'.
    std::memset(buffer_, '#', sizeof(buffer_));
    // If read_token never sets the delimiter, it stays '?', and the kOverflow and kAtEnd cases
    // expect exactly that.
    char delimiter = '?';
    std::size_t length = 0;
    int status =
        read_token(&input_, buffer_, &delimiter, max_length, make_delimiter_set(set), &length);
    if (status == kAtEnd) {
      EXPECT_EQ(buffer_[0], '#') << "kAtEnd must not touch the buffer";
      return Read{status, "", delimiter};
    }
    if (status == kComplete) {
      EXPECT_EQ(length, std::strlen(buffer_)) << "text length of a kComplete token";
    }
    // After kOverflow no zero needs to follow the token, so the token is taken as exactly
    // max_length bytes and not up to a zero.
    std::size_t whole = static_cast<std::size_t>(max_length);
    return Read{status, status == kOverflow ? std::string(buffer_, whole) : std::string(buffer_),
                delimiter};
  }

  TextStream input_;
  bool opened_ = false;
  // The buffer has room for kTokenSize bytes plus one for a terminating zero.
  char buffer_[kTokenSize + 1];
};

// The zero byte is marked kZeroByte and never kDelimiter, even for an empty set string.
TEST(DelimiterSet, HoldsExactlyTheCharactersOfItsStringAndMarksTheZeroByte) {
  DelimiterSet set = make_delimiter_set(" .[\n");
  for (int c = 1; c < 256; ++c) {
    bool member = c == ' ' || c == '.' || c == '[' || c == '\n';
    EXPECT_EQ(set.kind[c], member ? kDelimiter : kPlain) << c;
  }
  EXPECT_EQ(set.kind[0], kZeroByte);
  EXPECT_EQ(make_delimiter_set("").kind[0], kZeroByte);
}

// Trace for "1. e4": the token "1" stops at '.', an empty token stops at the space, "e4" stops at
// the end with delimiter 0, and the next call gives kAtEnd.
TEST_F(ReadTokenTest, CutsAtDelimitersAndEnd) {
  open("1. e4");
  EXPECT_EQ(next(), (Read{kComplete, "1", '.'}));
  EXPECT_EQ(next(), (Read{kComplete, "", ' '}));
  EXPECT_EQ(next(), (Read{kComplete, "e4", 0}));
  EXPECT_EQ(next(), (Read{kAtEnd, "", '?'})) << "buffer and delimiter untouched at the end";
}

// Tab is not in the set, so "d\te" stays one token, and "]" is read as plain text.
TEST_F(ReadTokenTest, EveryMemberOfTheSetEndsATokenAndTabDoesNot) {
  open("a b\nc[d\te.]");
  EXPECT_EQ(next(), (Read{kComplete, "a", ' '}));
  EXPECT_EQ(next(), (Read{kComplete, "b", '\n'}));
  EXPECT_EQ(next(), (Read{kComplete, "c", '['}));
  EXPECT_EQ(next(), (Read{kComplete, "d\te", '.'}));
  EXPECT_EQ(next(), (Read{kComplete, "]", 0}));
}

TEST_F(ReadTokenTest, TagSetTakesSpacesFullStopsAndLineBreaks) {
  open("Event \"a. b\nc\"]x y");
  EXPECT_EQ(next("]"), (Read{kComplete, "Event \"a. b\nc\"", ']'}));
  EXPECT_EQ(next(), (Read{kComplete, "x", ' '}));
}

// The zero byte is stored and the token's terminating zero follows "cd", but the length counts
// only the 2 bytes before the first zero.
TEST_F(ReadTokenTest, ZeroByteIsStoredNotADelimiter) {
  open(std::string("ab\0cd e", 7));
  std::memset(buffer_, '#', sizeof(buffer_));
  char delimiter = '?';
  std::size_t length = 99;
  ASSERT_EQ(
      read_token(&input_, buffer_, &delimiter, kTokenSize, make_delimiter_set(kMoveSet), &length),
      kComplete);
  EXPECT_EQ(std::string(buffer_, 6), std::string("ab\0cd\0", 6));
  EXPECT_EQ(length, 2u) << "the text ends at the zero byte";
  EXPECT_EQ(delimiter, ' ');
}

// The stream drops the carriage returns and ends the input at Ctrl-Z, so "e5" ends with delimiter
// 0 and "f4 " is never handed out.
TEST_F(ReadTokenTest, CarriageReturnsAndCtrlZNeverReachTheReader) {
  open(
      "e4\r\ne5\r\x1a"
      "f4 ");
  EXPECT_EQ(next(), (Read{kComplete, "e4", '\n'}));
  EXPECT_EQ(next(), (Read{kComplete, "e5", 0}));
  EXPECT_EQ(next(), (Read{kAtEnd, "", '?'}));
}

struct LengthCase {
  std::size_t run;  // characters before the space
  Read first;
  Read second;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.run << " characters"; }

class ReadTokenLength : public ReadTokenTest, public ::testing::WithParamInterface<LengthCase> {};

// Runs of 512 or more overflow and leave the rest for the next call: 512 then an empty token
// ending at the space, 600 then 88, and 1024 gives two overflows.
TEST_P(ReadTokenLength, LimitIsMaxLengthCharacters) {
  open(std::string(GetParam().run, 'x') + " ");
  EXPECT_EQ(next(), GetParam().first);
  EXPECT_EQ(next(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReadTokenLength,
    ::testing::Values(
        LengthCase{511, {kComplete, std::string(511, 'x'), ' '}, {kComplete, "", 0}},
        LengthCase{512, {kOverflow, std::string(512, 'x'), '?'}, {kComplete, "", ' '}},
        LengthCase{
            600, {kOverflow, std::string(512, 'x'), '?'}, {kComplete, std::string(88, 'x'), ' '}},
        LengthCase{1024,
                   {kOverflow, std::string(512, 'x'), '?'},
                   {kOverflow, std::string(512, 'x'), '?'}}),
    [](const ::testing::TestParamInfo<LengthCase>& p) {
      return "Run" + std::to_string(p.param.run);
    });

// Tokens of every length that start at every place around the stream's 512-byte refill, read with
// both the byte-wise set and the word-wise lone-delimiter set, with and without a zero byte.
TEST(ReadTokenPlaces, AnyTokenAtAnyPlaceAroundARefill) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Leads of 490 to 530 put the token's start on both sides of the first 512-byte read, and the
  // lengths sit around multiples of 8 and 16.
  for (std::size_t lead = 490; lead <= 530; ++lead) {
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 16u, 17u, 36u}) {
      for (bool zero : {false, true}) {
        std::string body = text.substr(0, length);
        // With a zero at index 3, all of the token's bytes are still stored, but its text length
        // is 3.
        if (zero && length > 3) body[3] = '\0';
        std::string path = kestrow_test::scratch_path("in");
        // The file is lead spaces, body, "]", body, " x": the "]" set ends the first body at ']'
        // and the move set ends the second at the space.
        kestrow_test::write_file(path, std::string(lead, ' ') + body + "]" + body + " x");
        TextStream input;
        ASSERT_TRUE(open_for_reading(&input, path.c_str()));
        char token[kTokenSize];
        char delimiter = '?';
        std::size_t got = 0;
        // Each leading space comes back as an empty kComplete token from the single-space set.
        for (std::size_t i = 0; i < lead; ++i) {
          ASSERT_EQ(
              read_token(&input, token, &delimiter, kTokenSize, make_delimiter_set(" "), &got),
              kComplete);
        }
        std::size_t text_length = zero && length > 3 ? 3 : length;
        for (const char* set : {"]", " .[\n"}) {
          ASSERT_EQ(
              read_token(&input, token, &delimiter, kTokenSize, make_delimiter_set(set), &got),
              kComplete);
          EXPECT_EQ(std::string(token, length), body) << lead << " " << length << " " << set;
          EXPECT_EQ(token[length], '\0');
          EXPECT_EQ(got, text_length);
          EXPECT_EQ(delimiter, set[0] == ']' ? ']' : ' ');
        }
        close_stream(&input);
      }
    }
  }
}

// A max_length of 0 overflows before taking a byte, so "ab" is still there for the next call.
TEST_F(ReadTokenTest, ZeroMaxLengthOverflowsAtOnceReadingNothing) {
  open("ab");
  EXPECT_EQ(next(kMoveSet, 0).status, kOverflow);
  EXPECT_EQ(next(), (Read{kComplete, "ab", 0}));
}

// Exactly 512 x's overflow; the end then gives an empty kComplete with delimiter 0, and only the
// call after that gives kAtEnd.
TEST_F(ReadTokenTest, OverflowThenEndGivesEmptyCompleteThenAtEnd) {
  open(std::string(512, 'x'));
  EXPECT_EQ(next().status, kOverflow);
  EXPECT_EQ(next(), (Read{kComplete, "", 0}));
  EXPECT_EQ(next(), (Read{kAtEnd, "", '?'}));
}

#ifdef __linux__
// The test expects every read here to fail; since a failed read leaves the end-of-file indicator
// down, each call gives kComplete with an empty token and delimiter 0, never kAtEnd.
TEST(ReadToken, FailedReadGivesCompleteWithEndMarkerEveryTime) {
  TextStream input;
  ASSERT_TRUE(open_for_reading(&input, "/proc/self/mem"));
  char token[kTokenSize];
  for (int i = 0; i < 3; ++i) {
    char delimiter = '?';
    std::size_t length = 99;
    EXPECT_EQ(
        read_token(&input, token, &delimiter, kTokenSize, make_delimiter_set(kMoveSet), &length),
        kComplete);
    EXPECT_EQ(delimiter, 0);
    EXPECT_STREQ(token, "");
  }
  close_stream(&input);
}
#endif

}  // namespace
}  // namespace kestrow
