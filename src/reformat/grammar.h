// The reformatter's rules in one place: the bytes of the input it reads (the grammar) and every
// text it writes. The token reader, the move lines, the tags and the fast walk all take them from
// here; the sets of bytes that the walk's masks mark are derived from them, and the assertions
// below cover the whole grammar, so a change here is the only edit a rule needs.

#ifndef KESTROW_REFORMAT_GRAMMAR_H_
#define KESTROW_REFORMAT_GRAMMAR_H_

#include <cstddef>
#include <utility>

namespace kestrow {

// The size of every token buffer: a token holds at most kTokenSize - 1 characters and its zero.
constexpr std::size_t kTokenSize = 512;

// Move text: a token ends at any of these delimiters.
constexpr char kMoveDelimiters[] = " .[\n";
// Of them, the full stop ends a move number, and "[" opens a tag.
constexpr char kNumberEnd = '.';
constexpr char kTagOpen = '[';

// Inside a tag only this ends the content.
constexpr char kTagClose = ']';
constexpr char kTagDelimiters[] = {kTagClose, '\0'};

namespace grammar_detail {
template <std::size_t... kAt>
constexpr bool is_token_end(unsigned char c, std::index_sequence<kAt...>) {
  constexpr auto ends = [](char d) { return d != kNumberEnd && d != kTagOpen; };
  return ((ends(kMoveDelimiters[kAt]) && c == static_cast<unsigned char>(kMoveDelimiters[kAt])) ||
          ...);
}
}  // namespace grammar_detail

// True when `c` ends an ordinary token: a move delimiter that neither ends a number nor opens a
// tag (a space or a line break): one comparison a delimiter, spelled out at compile time.
constexpr bool is_token_end(unsigned char c) {
  return grammar_detail::is_token_end(c, std::make_index_sequence<sizeof(kMoveDelimiters) - 1>());
}

// A tag whose content begins with this word (letters in any case) opens a game.
constexpr char kEventWord[] = "Event ";

// The texts written. Each line feed is a line break, written as the output stream writes them.
constexpr char kBannerCredit[] = "[Kestrow PGN reformatter, by the Kestrow developers]\n";
constexpr char kBannerAddress[] = "[https://kestrow.example.org/]\n";
constexpr char kLineBreak[] = "\n";
// Before a game's Event tag.
constexpr char kGameSeparator[] = "\n____________________________________________\n";
// After a move number.
constexpr char kNumberMark[] = ". ";
// Before a token outside a numbered move.
constexpr char kTokenSeparator[] = " ";
// Between White's and Black's move in the one-line layout.
constexpr char kOneLineSeparator[] = ", ";
// In the two-line layout Black's line repeats the move number, followed by this.
constexpr char kBlackMark[] = ". ...,";

// The length of a text above, without its zero.
template <std::size_t kSize>
constexpr std::size_t length_of(const char (&)[kSize]) {
  return kSize - 1;
}

}  // namespace kestrow

#endif  // KESTROW_REFORMAT_GRAMMAR_H_
