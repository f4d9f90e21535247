// The token reader. One call reads characters until one of a set of delimiters, a length limit or
// the end of the input, and tells which of these ended the token. It keeps nothing between calls.
// It is the general path's only reader of the input; the fast walk (walk.h) reads the stream's
// ready bytes itself, through the stream's view, and hands back to it whatever is rare.

#ifndef KESTROW_REFORMAT_READ_TOKEN_H_
#define KESTROW_REFORMAT_READ_TOKEN_H_

#include <cstddef>

#include "textstream/text_stream.h"

namespace kestrow {

// What one call of read_token did.
enum ReaderStatus {
  kAtEnd = -1,    // the end-of-file indicator was already up: nothing read, nothing stored
  kComplete = 0,  // a delimiter (stored in *delimiter) or the end of the input (0) ended the token
  kOverflow = 1,  // max_length characters read and none was a delimiter; *delimiter untouched
};

// What a character is to the reader: part of the token, a delimiter, or the zero byte (part of
// the token too, but the end of its text).
enum CharKind : unsigned char { kPlain = 0, kDelimiter = 1, kZeroByte = 2 };

// A set of delimiter characters, as a table: kind[c] for every character c.
struct DelimiterSet {
  unsigned char kind[256];
};

// Makes the set of the characters of the zero-terminated `characters`. The zero byte is never a
// delimiter: it ends the string.
constexpr DelimiterSet make_delimiter_set(const char* characters) {
  DelimiterSet set{};
  for (const char* c = characters; *c != '\0'; ++c)
    set.kind[static_cast<unsigned char>(*c)] = kDelimiter;
  set.kind[0] = kZeroByte;
  return set;
}

// Reads the next token from `input` into `token` and returns its status.
// `token` must hold max_length bytes; each character of `delimiters` ends a token (the zero byte
// never does: it is stored like any other character). On kComplete `token` holds the characters
// before the delimiter followed by a zero, *delimiter the delimiter, or 0 when the input ran out,
// and *text_length the length of the token's text: its characters up to the first zero byte. On
// kOverflow `token` holds max_length characters and no zero. The delimiter itself is consumed;
// after kOverflow, the next call starts at the character after the last one stored.
int read_token(TextStream* input, char* token, char* delimiter, int max_length,
               const DelimiterSet& delimiters, std::size_t* text_length);

}  // namespace kestrow

#endif  // KESTROW_REFORMAT_READ_TOKEN_H_
