/*
 * Tests tag handling in the reformatter: is_event_tag on its own, then whole runs through
 * reformatted, which writes each input to a file, reformats it and strips the banner from the
 * output. Expected texts use bare line feeds and go through crlf before comparison. The expected
 * outputs show three rules. Event tags open with the separator. Text before the first bracket is
 * dropped. Bracket contents of 512 bytes or more are not copied as a tag.
 */
#include "reformat/tags.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace kestrow {
namespace {

using kestrow_test::crlf;
using kestrow_test::reformatted;

// The first six bytes must be "Event " in any ASCII case. So a tab or a leading space fails,
// "Event" alone fails, and 0xC9 is not folded to "E".
TEST(IsEventTag, FirstSixCharactersAgainstEventSpaceIgnoringAsciiCase) {
  struct {
    const char* content;
    bool event;
  } cases[] = {
      {"Event \"Casual Game\"", true},
      {"event \"x\"", true},
      {"EVENT \"x\"", true},
      {"eVeNt ", true},
      {"EventDate \"x\"", false},
      {"Event", false},
      {"Even", false},
      {"", false},
      {"Event\t\"x\"", false},
      {" Event \"x\"", false},
      {"Site \"x\"", false},
      {"\xC9vent \"x\"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_event_tag(reinterpret_cast<const unsigned char*>(c.content)), c.event)
        << c.content;
}

// Expected just before each Event tag; crlf turns its line feeds into CR LF.
const std::string kSeparator = "\n____________________________________________\n";

// Tags do not depend on the layout: each case gives what follows the banner in both.
struct TagCase {
  const char* name;
  std::string input;
  std::string output;
};

// Names the case instead of dumping its bytes when it fails.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class Tags : public ::testing::TestWithParam<TagCase> {};

TEST_P(Tags, BothLayouts) {
  // Tags come out the same in both layouts, so both runs compare against one expected text.
  EXPECT_EQ(reformatted(GetParam().input, false), crlf(GetParam().output));
  EXPECT_EQ(reformatted(GetParam().input, true), crlf(GetParam().output));
}

// Contents on each side of the limit: 511 bytes are copied as a tag, 512 are not.
const std::string kA511(511, 'a');
const std::string kA512(512, 'a');

// In Content600TailAsTokens the content is 6 + 594 = 600 bytes. The first 512 vanish and the last
// 88 'b's come out as ordinary text before the "]".
INSTANTIATE_TEST_SUITE_P(
    Cases, Tags,
    ::testing::Values(
        TagCase{"WorkedExample",
                "[Event \"Casual Game\"]\n[Site \"Berlin GER\"]\n[Result \"1-0\"]\n\n",
                "\n" + kSeparator +
                    "[Event \"Casual Game\"] \n[Site \"Berlin GER\"] \n[Result \"1-0\"]  "},
        TagCase{"EventSpellings",
                "[event \"x\"][EVENT \"y\"][EventDate \"z\"][Event][Event\t\"t\"]",
                "\n" + kSeparator + "[event \"x\"]\n" + kSeparator +
                    "[EVENT \"y\"]\n[EventDate \"z\"]\n[Event]\n[Event\t\"t\"]"},
        TagCase{"BracketInsideValue", "[Event \"a]b\"]\n", "\n" + kSeparator + "[Event \"a] b\"]"},
        TagCase{"TextBeforeBracketDropped", "abc[Site \"x\"]", "\n[Site \"x\"]"},
        TagCase{"TagSpansLines", "[Annotator \"a.\nb c\"]\n", "\n[Annotator \"a.\nb c\"] "},
        TagCase{"Content511Copied", "[" + kA511 + "]\n", "\n[" + kA511 + "] "},
        TagCase{"Content512NotATag", "[" + kA512 + "]\n", "\n ]"},
        TagCase{"Content600TailAsTokens", "[Event " + std::string(594, 'b') + "]\n",
                "\n " + std::string(88, 'b') + "]"},
        // Input cut off inside a tag: written as far as it goes, no "]" added.
        TagCase{"EndInsideTag", "[Event \"Cut", "\n" + kSeparator + "[Event \"Cut"},
        TagCase{"EndInsidePlainTag", "[Site \"x\n", "\n[Site \"x\n"}),
    [](const ::testing::TestParamInfo<TagCase>& p) { return p.param.name; });

// Each Event tag gets its own separator. In the two-line layout "1. e4 e5" splits into "1. e4" and
// "1. ...,e5".
TEST(Tags, TwoGamesEachGetASeparator) {
  std::string input =
      "[Event \"A\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n"
      "[Event \"B\"]\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n";
  EXPECT_EQ(reformatted(input, false),
            crlf("\n" + kSeparator + "[Event \"A\"] \n[Result \"1-0\"]  \n1. e4, e5 1-0 \n" +
                 kSeparator + "[Event \"B\"] \n[Result \"0-1\"]  \n1. d4, d5 0-1"));
  EXPECT_EQ(reformatted(input, true),
            crlf("\n" + kSeparator + "[Event \"A\"] \n[Result \"1-0\"]  \n1. e4\n1. ...,e5 1-0 \n" +
                 kSeparator + "[Event \"B\"] \n[Result \"0-1\"]  \n1. d4\n1. ...,d5 0-1"));
}

// A tag begun at every place around the end of the first 512 bytes read, short and as long as a
// tag can be, is copied whole: its content is read on in the next block.
TEST(Tags, TagAcrossTheFirstBlockEnd) {
  // The tag is value_length + 9 bytes, so its content is value_length + 7. With 504 that is 511,
  // the longest content still copied.
  for (std::size_t value_length : {3u, 40u, 490u, 503u, 504u}) {
    const std::string tag = "[Site \"" + std::string(value_length, 'a') + "\"]";
    // Leading spaces from 440 to 520 put the tag's start on both sides of byte 512.
    for (std::size_t spaces = 440; spaces <= 520; ++spaces) {
      std::string input(spaces, ' ');
      input.append(tag).append("\n1. e4 e5\n");
      std::string lines(spaces, ' ');
      lines.append("\n").append(tag).append(" \n1. e4");
      EXPECT_EQ(reformatted(input, false), crlf(lines + ", e5"))
          << value_length << " after " << spaces;
      EXPECT_EQ(reformatted(input, true), crlf(lines + "\n1. ...,e5"))
          << value_length << " after " << spaces;
    }
  }
}

}  // namespace
}  // namespace kestrow
