#include "reformat/reformat.h"

#include "reformat/grammar.h"
#include "reformat/move_lines.h"
#include "reformat/read_token.h"
#include "reformat/tags.h"
#include "reformat/walk.h"

namespace kestrow {

namespace {

constexpr DelimiterSet kMoveSet = make_delimiter_set(kMoveDelimiters);

// The general path: reads the next token through read_token and writes it, or the tag it opens;
// returns false once the input has ended. Every byte due is written before it reads.
bool read_and_write_token(TextStream* input, TextStream* output, MoveLines* lines, char* token) {
  settle_number(lines, output);
  char delimiter = 0;
  std::size_t length = 0;
  const int status =
      read_token(input, token, &delimiter, static_cast<int>(kTokenSize), kMoveSet, &length);
  if (status == kAtEnd) return false;
  if (status == kOverflow) return true;  // the run of characters is dropped: read on
  const auto* const text = reinterpret_cast<const unsigned char*>(token);
  if (delimiter == kTagOpen) {
    put_text(output, kLineBreak, length_of(kLineBreak));
    return copy_tag_content(input, output, token);
  }
  if (delimiter != 0) {
    write_move_token(lines, output, static_cast<unsigned char>(delimiter), text, length);
    return true;
  }
  // The end of the input: a last token without a line break still counts, as if a space ended it.
  if (length > 0) write_move_token(lines, output, ' ', text, length);
  return false;
}

}  // namespace

int reformat(TextStream* input, TextStream* output, bool two_lines) {
  char token[kTokenSize] = {};  // zeroed: copies read past the token's text
  MoveLines lines;
  init_move_lines(&lines, two_lines);

  put_text(output, kBannerCredit, length_of(kBannerCredit));
  put_text(output, kBannerAddress, length_of(kBannerAddress));
  // The fast path takes the input as far as it can, then hands over a tag's content or a token.
  for (bool more = true; more;) {
    if (!lines.long_number && walk(input, &lines, output) == kTagContent) {
      more = copy_tag_content(input, output, token);
    } else {
      more = read_and_write_token(input, output, &lines, token);
    }
  }
  settle_number(&lines, output);
  return 0;
}

}  // namespace kestrow
