#include "reformat/tags.h"

#include "reformat/read_token.h"

namespace kestrow {

namespace {

constexpr DelimiterSet kTagSet = make_delimiter_set(kTagDelimiters);

}  // namespace

bool copy_tag_content(TextStream* input, TextStream* output, char* token) {
  char delimiter = 0;
  std::size_t length = 0;
  const int status =
      read_token(input, token, &delimiter, static_cast<int>(kTokenSize), kTagSet, &length);
  if (status != kComplete) return true;  // an over-long tag is left to be read as move text
  const auto* content = reinterpret_cast<const unsigned char*>(token);
  unsigned char* out = put_game_separator(reserve_output(output), content);
  *out++ = static_cast<unsigned char>(kTagOpen);
  out = copy_as_text(out, token, length);
  // A tag cut off by the end of the input is written as far as it goes, without a kTagClose of
  // our own, so that the output shows where the input stopped.
  if (delimiter == kTagClose) *out++ = static_cast<unsigned char>(kTagClose);
  commit_output(output, out);
  return delimiter != 0;
}

}  // namespace kestrow
