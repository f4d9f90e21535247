#include "reformat/reformat.h"

#include "reformat/grammar.h"
#include "reformat/move_lines.h"
#include "reformat/read_token.h"
#include "reformat/tags.h"
#include "reformat/walk.h"

namespace kestrow {

namespace {

constexpr DelimiterSet kMoveSet = make_delimiter_set(kMoveDelimiters);

// Writes a line break, as before a tag.
void put_line_break(TextStream* output) { put_text(output, kLineBreak, length_of(kLineBreak)); }

}  // namespace

int reformat(TextStream* input, TextStream* output, bool two_lines) {
  char token[kTokenSize] = {};  // zeroed: copies read past the token's text
  const auto* const text = reinterpret_cast<const unsigned char*>(token);
  std::size_t length = 0;
  char delimiter = ' ';  // anything but the end marker until the first token is read
  MoveLines lines;
  init_move_lines(&lines, two_lines);

  put_text(output, kBannerCredit, length_of(kBannerCredit));
  put_text(output, kBannerAddress, length_of(kBannerAddress));
  for (;;) {
    // The fast path takes the input as far as it can.
    if (!lines.long_number && walk(input, &lines, output) == kTagContent) {
      copy_tag_content(input, output, token, &delimiter);
      if (delimiter == 0) break;
      continue;
    }
    // The general path: one token through read_token. Every byte due is written before it reads.
    settle_number(&lines, output);
    const int status =
        read_token(input, token, &delimiter, static_cast<int>(kTokenSize), kMoveSet, &length);
    if (status == AtEnd) break;
    if (status == Complete) {
      if (delimiter == kTagOpen) {
        put_line_break(output);
        copy_tag_content(input, output, token, &delimiter);
      } else if (delimiter != 0) {
        write_move_token(&lines, output, static_cast<unsigned char>(delimiter), text, length);
      } else if (length > 0) {
        // The end of the input: a last token without a line break still counts, as if a space
        // ended it.
        write_move_token(&lines, output, ' ', text, length);
      }
    }
    // The end of the input. After Overflow the delimiter is left as it was, so the loop reads on
    // past the run of characters it dropped.
    if (delimiter == 0) break;
  }
  settle_number(&lines, output);
  return 0;
}

}  // namespace kestrow
