// Buffered text streams on files, with the line-end rules of Windows text mode applied the same
// way on every platform:
//  - reading drops every carriage return byte wherever it stands, and the first Ctrl-Z byte ends
//    the input (neither it nor anything after it is delivered);
//  - writing turns each line feed into carriage return + line feed (kLineEnd) and writes every
//    other byte, zero and carriage return included, unchanged.
// Every read asks the system for kStreamBufferSize bytes, and every write hands it
// kStreamBufferSize bytes, but for the last write of a stream, which may be shorter. A stream is
// used by one thread at a time, and is an input or an output from opening to closing.
//
// Besides the plain calls (refill, put_text), a fast client gets a view of the buffer:
//  - an input's ready bytes (ready_bytes) are followed by kInputPadding zero bytes that may be
//    read, and a client may keep the start of a token in the buffer while the next block is read
//    after it (keep_and_refill);
//  - an output offers room at once (reserve_output), kOutputReserve bytes past the block being
//    filled, which a client fills as it likes and then hands over (commit_output). Bytes written
//    there are taken as they stand: a client that writes a line break writes kLineEnd, and no lone
//    line feed.

#ifndef KESTROW_TEXTSTREAM_TEXT_STREAM_H_
#define KESTROW_TEXTSTREAM_TEXT_STREAM_H_

#include <cstddef>

#include "os/os_file.h"
#include "textstream/checks.h"

namespace kestrow {

// The size of every read and write the streams ask of the system.
constexpr std::size_t kStreamBufferSize = 512;

// The line-end rule of writing: this byte is written as kLineEnd.
constexpr char kLineFeed = '\n';
constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kLineEndLength = sizeof(kLineEnd) - 1;

// An input: the zero bytes readable after the ready bytes, the alignment of the buffer that holds
// them, and the most bytes keep_and_refill() keeps.
constexpr std::size_t kInputPadding = 64;
constexpr std::size_t kInputAlignment = 64;
constexpr std::size_t kMostKept = 2 * kStreamBufferSize;

// An output: the room that reserve_output() offers.
constexpr std::size_t kOutputReserve = 8 * kStreamBufferSize;

// The buffer: an input holds the kept bytes, a block and the padding; an output holds less than a
// block between calls, and the room after it.
constexpr std::size_t kStreamRoom = kStreamBufferSize + kOutputReserve;
static_assert(kMostKept + kStreamBufferSize + kInputPadding <= kStreamRoom);

// The buffer comes first, for its alignment. Under AddressSanitizer a guard follows it, poisoned
// while the stream is open, so that a byte written past the output's room is reported wherever the
// stream lives; and an input's bytes past its padding are poisoned too (checks.h).
struct TextStream {
  alignas(kInputAlignment) unsigned char buffer[kStreamRoom];
#ifdef KESTROW_ASAN
  unsigned char guard[kInputAlignment];
#endif
  OsFile file;
  bool output;           // opened for writing
  std::size_t position;  // input: the next byte of `buffer` to hand out
  std::size_t length;    // bytes held in `buffer`: on input free of CR and Ctrl-Z and followed by
                         // kInputPadding zero bytes; on output less than kStreamBufferSize
                         // between calls
  bool at_end;           // the end-of-file indicator
  bool last_block;       // input: a Ctrl-Z or the end of the file stands after `buffer`
  bool had_line_ends;    // input: the last block read held a CR or a Ctrl-Z byte
  bool stopped;          // input: the end value has been returned and will be again
  bool failed;           // a read or a write has failed
};

// Opens `path` for reading. Returns false, with nothing left open, when the file cannot be opened
// or is a directory.
bool open_for_reading(TextStream* stream, const char* path);

// Opens `path` for writing, creating the file or truncating it. Returns false when it cannot.
bool open_for_writing(TextStream* stream, const char* path);

// Opens `path` for writing like open_for_writing, unless it names the file open in `input`: then
// returns false and leaves that file as it was. Where the system allows, `input` is held against
// every open for writing meanwhile, which catches what the comparison of IDs cannot (on Windows,
// a file reached through two drive letters or network shares that report different volumes).
bool open_for_writing_apart(TextStream* stream, const char* path, const TextStream* input);

// True when `path` names the file open in `stream` (another spelling, a hard or symbolic link):
// opening it for writing would empty that file.
bool names_same_file(const TextStream* stream, const char* path);

// Writes out what an output still buffers, then closes the file. Returns false when any read or
// write on the stream failed, or when closing did.
bool close_stream(TextStream* stream);

// The end-of-file indicator: raised by the call that first finds the end of the input or a
// Ctrl-Z, not before; a failed read leaves it down.
inline bool at_end(const TextStream* input) { return input->at_end; }

// Reads the next block into an input whose ready bytes are used up; returns the count of bytes
// now ready, 0 at the end of the input (raising the end-of-file indicator) or after a failed read.
std::size_t refill(TextStream* input);

// Points *bytes at the input's ready bytes and returns their count, refilling an input whose
// ready bytes are used up; 0 at the end, as refill(). kInputPadding zero bytes follow them.
inline std::size_t ready_bytes(TextStream* input, const unsigned char** bytes) {
  std::size_t count = input->length - input->position;
  if (count == 0) count = refill(input);
  *bytes = input->buffer + input->position;
  return count;
}

// Takes the first `count` of the ready bytes.
inline void consume(TextStream* input, std::size_t count) { input->position += count; }

// The first byte of an input's buffer, aligned to kInputAlignment; the ready bytes stand within
// it, from ready_begin() to ready_end(), and are neither refilled nor consumed by these three.
inline const unsigned char* input_block(const TextStream* input) { return input->buffer; }
inline const unsigned char* ready_begin(const TextStream* input) {
  return input->buffer + input->position;
}
inline const unsigned char* ready_end(const TextStream* input) {
  return input->buffer + input->length;
}

// Makes the byte at `at`, within the ready bytes or just after them, the next one to hand out.
inline void set_position(TextStream* input, const unsigned char* at) {
  input->position = static_cast<std::size_t>(at - input->buffer);
}

// Keeps the input's ready bytes from `keep_from` to their end (at most kMostKept of them, the
// start of a token) and reads the next block after them: the kept bytes move to the front of the
// buffer, the position goes to 0, and the count of bytes added is returned. At the end of the
// input or after a failed read it adds nothing and returns 0, and the end value is left for a
// later refill() to hand out once the kept bytes are taken.
std::size_t keep_and_refill(TextStream* input, const unsigned char* keep_from);

// Returns where the output's next byte goes, with room up to kOutputReserve bytes past
// block_end(). (Every full block has been written out: commit_output() and the writes do it.)
inline unsigned char* reserve_output(TextStream* output) { return output->buffer + output->length; }

// The end of the output's block being filled. A client that has written past it may go on, as
// far as its room goes, and hands the bytes over once it is done.
inline const unsigned char* block_end(const TextStream* output) {
  return output->buffer + kStreamBufferSize;
}

// Takes the bytes written from the place reserve_output() returned up to `end` into the output
// (at most kOutputReserve of them), and writes out every full block.
void commit_output(TextStream* output, const unsigned char* end);

// Copies the `count` bytes of `text` to `out`, each line feed as kLineEnd, and returns the end of
// what it wrote (at most kLineEndLength * count bytes): the writing rule, in its one home, at run
// time for the stream's own writes and at compile time for text_mode().
template <typename Byte>
constexpr Byte* copy_as_text(Byte* out, const char* text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (text[i] != kLineFeed) {
      *out++ = static_cast<Byte>(text[i]);
      continue;
    }
    for (std::size_t k = 0; k < kLineEndLength; ++k) *out++ = static_cast<Byte>(kLineEnd[k]);
  }
  return out;
}

// Writes the `count` bytes of `text`, each line feed as kLineEnd.
void put_text(TextStream* output, const char* text, std::size_t count);

// A text with every line feed turned into kLineEnd at compile time, for a fast client's copies.
template <std::size_t kRoom>
struct FixedText {
  char bytes[kRoom];
  std::size_t length;
};

// Returns the zero-terminated `text` as writing writes it.
template <std::size_t kSize>
consteval FixedText<kLineEndLength * kSize> text_mode(const char (&text)[kSize]) {
  FixedText<kLineEndLength * kSize> fixed{};
  fixed.length = static_cast<std::size_t>(copy_as_text(fixed.bytes, text, kSize - 1) - fixed.bytes);
  return fixed;
}

}  // namespace kestrow

#endif  // KESTROW_TEXTSTREAM_TEXT_STREAM_H_
