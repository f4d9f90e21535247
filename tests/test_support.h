// Helpers for the unit tests: scratch files written and read back as raw bytes, a whole
// reformatter run from bytes to bytes through real files, and the plain calls on a stream that
// only the tests make (a byte at a time, a zero-terminated text, the failure flag).

#ifndef KESTROW_TESTS_TEST_SUPPORT_H_
#define KESTROW_TESTS_TEST_SUPPORT_H_

#include <cstring>
#include <string>

#include "textstream/text_stream.h"

namespace kestrow {

// The value get_char returns when there is nothing more to read.
constexpr int kEndOfInput = -1;

// Returns the next byte of the input (0 to 255), or kEndOfInput at its end or after a failed read.
inline int get_char(TextStream* input) {
  if (input->position == input->length && refill(input) == 0) return kEndOfInput;
  return input->buffer[input->position++];
}

// Writes the zero-terminated `text`, each line feed as kLineEnd.
inline void put_text(TextStream* output, const char* text) {
  put_text(output, text, std::strlen(text));
}

// True when a read or a write on the stream has failed so far.
inline bool has_failed(const TextStream* stream) { return stream->failed; }

}  // namespace kestrow

namespace kestrow_test {

// A path in the test's own scratch folder; the same name in one test gives the same path.
std::string scratch_path(const std::string& name);

// Writes `bytes` to `path` exactly, replacing what was there.
void write_file(const std::string& path, const std::string& bytes);

// Returns the bytes of the file at `path`.
std::string read_file(const std::string& path);

// Returns `text` with each line feed turned into carriage return + line feed.
std::string crlf(const std::string& text);

// Runs the reformatter on `input` through real files and returns the output file's bytes with the
// banner checked and taken off the front.
std::string reformatted(const std::string& input, bool two_lines);

}  // namespace kestrow_test

#endif  // KESTROW_TESTS_TEST_SUPPORT_H_
