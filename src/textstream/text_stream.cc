#include "textstream/text_stream.h"

#include <cstddef>
#include <cstring>

#include "simd/byte_masks.h"
#include "textstream/checks.h"

namespace kestrow {

namespace {

constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kCtrlZ = 0x1A;

// The bytes that reading takes out of the input, and bytes common in text (with the zero bytes
// after a block), which the check of a whole block must not take for them.
constexpr ByteSet kDroppedOnReading = byte_set({kCarriageReturn, kCtrlZ});
constexpr ByteSet kCommonInText = byte_set({'\n', '\t', ' ', 0});

#ifdef KESTROW_ASAN
// The output's room ends where the guard begins.
static_assert(offsetof(TextStream, guard) == offsetof(TextStream, buffer) + kStreamRoom);
#endif

// Marks the stream's guard, past its buffer, as out of bounds while it is open (under
// AddressSanitizer), or in bounds again.
void guard_stream(TextStream* stream, bool open) {
#ifdef KESTROW_ASAN
  if (open) {
    poison_past(stream->guard, 0, sizeof(stream->guard));
  } else {
    unpoison(stream->guard, sizeof(stream->guard));
  }
#else
  static_cast<void>(stream);
  static_cast<void>(open);
#endif
}

// Marks an input's bytes past its padding as out of bounds (under AddressSanitizer).
void bound_input(const TextStream* input) {
  poison_past(input->buffer, input->length + kInputPadding, sizeof(input->buffer));
}

void reset(TextStream* stream, OsFile file, bool output) {
  stream->file = file;
  stream->output = output;
  stream->position = 0;
  stream->length = 0;
  // Clients read past the bytes in use: let them read defined bytes.
  unpoison(stream->buffer, sizeof(stream->buffer));
  std::memset(stream->buffer, 0, sizeof(stream->buffer));
  if (!output) bound_input(stream);
  guard_stream(stream, true);
  stream->at_end = false;
  stream->last_block = false;
  stream->had_line_ends = false;
  stream->stopped = false;
  stream->failed = false;
}

// Moves `count` bytes, from `width` to twice `width`, as two copies of `width` bytes, the first
// from the start and the last up to the end; both are loaded before either is stored.
template <std::size_t width>
inline void move_ends(unsigned char* to, const unsigned char* from, std::size_t count) {
  unsigned char head[width];
  unsigned char tail[width];
  std::memcpy(head, from, width);
  std::memcpy(tail, from + count - width, width);
  std::memcpy(to, head, width);
  std::memcpy(to + count - width, tail, width);
}

// Moves `count` bytes from `from` down to `to`, below it, with fixed-width copies that stop
// exactly at the end: each byte is loaded before any store can reach it, and nothing after the
// bytes moved is touched (the next run may start there). Inline, it spares a call per line of a
// CR LF file.
inline void move_down(unsigned char* to, const unsigned char* from, std::size_t count) {
  if (count > 32) {
    unsigned char tail[16];
    unsigned char next_to_tail[16];
    std::memcpy(next_to_tail, from + count - 32, 16);
    std::memcpy(tail, from + count - 16, 16);
    for (std::size_t i = 0; i + 32 < count; i += 32) {
      unsigned char first[16];
      unsigned char second[16];
      std::memcpy(first, from + i, 16);
      std::memcpy(second, from + i + 16, 16);
      std::memcpy(to + i, first, 16);
      std::memcpy(to + i + 16, second, 16);
    }
    std::memcpy(to + count - 32, next_to_tail, 16);
    std::memcpy(to + count - 16, tail, 16);
  } else if (count >= 16) {
    move_ends<16>(to, from, count);
  } else if (count >= 8) {
    move_ends<8>(to, from, count);
  } else if (count >= 4) {
    move_ends<4>(to, from, count);
  } else if (count > 0) {
    const unsigned char first = from[0];
    const unsigned char middle = from[count / 2];
    const unsigned char last = from[count - 1];
    to[0] = first;
    to[count / 2] = middle;
    to[count - 1] = last;
  }
}

// Applies the reading rules to a block of at most kStreamBufferSize bytes, in place: closes up its
// CRs and cuts it at its first Ctrl-Z (setting *saw_ctrl_z); returns the length left. A block
// after one without CRs is first checked as a whole, so that a file with bare line feeds costs
// that check alone.
std::size_t filter(unsigned char* block, std::size_t length, bool* saw_ctrl_z,
                   bool* had_line_ends) {
  if (!*had_line_ends && !may_hold<kDroppedOnReading, kCommonInText>(block, length)) return length;
  // Each run of bytes between dropped bytes moves down over those before it.
  std::size_t to = 0;
  std::size_t from = 0;
  const bool whole = for_each_equal<kDroppedOnReading>(block, length, [&](std::size_t at) {
    move_down(block + to, block + from, at - from);  // the first run stays where it is
    to += at - from;
    from = at + 1;
    return block[at] != kCtrlZ;
  });
  *had_line_ends = from != 0;
  if (!whole) {
    *saw_ctrl_z = true;
    return to;
  }
  move_down(block + to, block + from, length - from);
  return to + length - from;
}

// Reads blocks into the buffer at `at` until one leaves bytes once filtered, the file ends or a
// read fails, and returns how many it left. Past the end of the file or a Ctrl-Z, and after a
// failure, it reads nothing more.
std::size_t read_block(TextStream* input, std::size_t at) {
  while (!input->stopped && !input->last_block) {
    std::ptrdiff_t n = os_read(input->file, input->buffer + at, kStreamBufferSize);
    if (n < 0) {
      // A failed read ends the input without raising the indicator.
      input->stopped = true;
      input->failed = true;
      break;
    }
    if (n == 0) {
      input->last_block = true;
      break;
    }
    std::size_t left = filter(input->buffer + at, static_cast<std::size_t>(n), &input->last_block,
                              &input->had_line_ends);
    if (left > 0) return left;  // a block of CRs alone gives nothing: read on
  }
  return 0;
}

// Writes every full block of an output, one write each, and keeps the rest; after a failure
// nothing more reaches the file.
void write_full_blocks(TextStream* output) {
  std::size_t done = 0;
  for (; output->length - done >= kStreamBufferSize; done += kStreamBufferSize) {
    if (!output->failed && !os_write(output->file, output->buffer + done, kStreamBufferSize)) {
      output->failed = true;
    }
  }
  if (done == 0) return;
  output->length -= done;
  std::memmove(output->buffer, output->buffer + done, output->length);
}

}  // namespace

bool open_for_reading(TextStream* stream, const char* path) {
  OsFile file;
  if (!os_open_for_reading(path, &file)) return false;
  reset(stream, file, false);
  return true;
}

bool open_for_writing(TextStream* stream, const char* path) {
  OsFile file;
  if (!os_open_for_writing(path, &file)) return false;
  reset(stream, file, true);
  return true;
}

bool open_for_writing_apart(TextStream* stream, const char* path, const TextStream* input) {
  OsFile hold = os_hold_against_writing(input->file);
  bool opened = !names_same_file(input, path) && open_for_writing(stream, path);
  os_release_hold(hold);
  return opened;
}

bool names_same_file(const TextStream* stream, const char* path) {
  return os_is_same_file(stream->file, path);
}

bool close_stream(TextStream* stream) {
  // An output holds less than a block: its last write.
  if (stream->output && stream->length > 0 && !stream->failed &&
      !os_write(stream->file, stream->buffer, stream->length)) {
    stream->failed = true;
  }
  unpoison(stream->buffer, sizeof(stream->buffer));
  guard_stream(stream, false);
  bool closed = os_close(stream->file);
  return closed && !stream->failed;
}

std::size_t refill(TextStream* input) {
  unpoison(input->buffer, sizeof(input->buffer));
  input->position = 0;
  input->length = read_block(input, 0);
  if (input->length == 0 && !input->stopped) {
    // The end value is handed out now, and with it the end-of-file indicator goes up.
    input->stopped = true;
    input->at_end = true;
  }
  std::memset(input->buffer + input->length, 0, kInputPadding);
  bound_input(input);
  return input->length;
}

std::size_t keep_and_refill(TextStream* input, const unsigned char* keep_from) {
  KESTROW_CHECK(keep_from >= input->buffer && keep_from <= ready_end(input));
  const auto kept = static_cast<std::size_t>(ready_end(input) - keep_from);
  KESTROW_CHECK(kept <= kMostKept);
  unpoison(input->buffer, sizeof(input->buffer));
  std::memmove(input->buffer, keep_from, kept);
  input->position = 0;
  const std::size_t added = read_block(input, kept);
  input->length = kept + added;
  std::memset(input->buffer + input->length, 0, kInputPadding);
  bound_input(input);
  return added;
}

void commit_output(TextStream* output, const unsigned char* end) {
  KESTROW_CHECK(end >= reserve_output(output) && end <= block_end(output) + kOutputReserve);
  output->length = static_cast<std::size_t>(end - output->buffer);
  write_full_blocks(output);
}

void put_text(TextStream* output, const char* text, std::size_t count) {
  constexpr std::size_t kMostAtOnce = kOutputReserve / kLineEndLength;
  while (count > 0) {
    const std::size_t run = count < kMostAtOnce ? count : kMostAtOnce;
    commit_output(output, copy_as_text(reserve_output(output), text, run));
    text += run;
    count -= run;
  }
}

}  // namespace kestrow
