#include "reformat/walk.h"

#include <bit>
#include <cstdint>

#include "reformat/grammar.h"
#include "reformat/tags.h"
#include "simd/byte_masks.h"
#include "textstream/checks.h"

// The walk's steps are small functions over one state; each must be inlined for that state to
// stay in registers.
#define KESTROW_WALK_STEP [[gnu::always_inline]] inline

namespace kestrow {

namespace {

// The set of the move text's delimiters other than `left_out`.
consteval ByteSet move_delimiters_but(char left_out) {
  ByteSet set{};
  for (const char* d = kMoveDelimiters; *d != '\0'; ++d) {
    if (*d != left_out) set.bytes[set.count++] = static_cast<unsigned char>(*d);
  }
  return set;
}

// What the masks mark: the delimiters that end a token, and the rare bytes, which are a tag's
// opening bracket and the zero byte (within a token, or after the ready bytes).
constexpr ByteSet kTokenEnds = move_delimiters_but(kTagOpen);
constexpr ByteSet kRareBytes = byte_set({static_cast<unsigned char>(kTagOpen), 0});
enum MaskOf { kEnds, kRares };
using Masks = WordMasks<2>;

// Where the fast copy of a tag's content stops: at its close, or at a byte that it cannot take as
// it stands, a line feed (which the output writes as a line end) or a zero byte.
constexpr ByteSet kTagStops =
    byte_set({static_cast<unsigned char>(kTagClose), static_cast<unsigned char>(kLineFeed), 0});

// The whole grammar is covered: every move delimiter is either a token's end or rare, and so is
// the zero byte; the general path's tag delimiters are among the stops.
static_assert(
    [] {
      for (const char* d = kMoveDelimiters; *d != '\0'; ++d) {
        const auto c = static_cast<unsigned char>(*d);
        if (contains(kTokenEnds, c) == contains(kRareBytes, c)) return false;
      }
      for (const char* d = kTagDelimiters; *d != '\0'; ++d) {
        if (!contains(kTagStops, static_cast<unsigned char>(*d))) return false;
      }
      return contains(kRareBytes, 0) && !contains(kTokenEnds, 0) &&
             contains(kRareBytes, static_cast<unsigned char>(kTagOpen));
    }(),
    "the masks must mark every byte of the grammar once");

// The masks of a block: a kept token of less than kTokenSize bytes, a block, and the word after.
constexpr std::size_t kMostWords = words_for(kTokenSize - 1 + kStreamBufferSize) + 1;
static_assert(kTokenSize - 1 <= kMostKept, "the input keeps a whole token");

// The most the walk of one word writes, so that the output's room is checked once a word. A word
// ends at most kWordSize tokens, each after a separator of at most kStepText bytes; their text is
// the word's own and a token begun before it. It begins at most one tag a byte pair, each with a
// settled number, a line break and its brackets, and content of the word's own bytes and less
// than kTokenSize after it; at most one tag in eight opens with kEventWord and its game separator.
// Every copy may run kRunCopy bytes past what it writes.
constexpr std::size_t kMostPerWord =
    kWordSize * kStepText + kWordSize + kTokenSize +
    kWordSize / 2 * (kNumberMarkText.length + kLineBreakText.length + 2) +
    (kWordSize / (length_of(kEventWord) + 2) + 1) * kGameSeparatorText.length + kWordSize +
    kTokenSize + kRunCopy;
static_assert(kMostPerWord <= kOutputReserve, "the output's reserve must hold a word's walk");

// The state of a walk. It never leaves walk_layout() and the steps inlined there, so that it
// stays in registers: the masks, which the kernel fills, stand apart.
struct Walk {
  TextStream* input;
  TextStream* output;
  MoveLines* lines;
  const unsigned char* start;  // the token being read
  const unsigned char* base;   // the first byte of the word being walked
  const Masks* masks_at;       // its masks
  std::uint64_t unwalked;      // its bytes yet to walk, as a mask
  unsigned char* out;          // where the output's next byte goes
  const MoveStep* row;         // the line state, as MoveLines::row
  Masks* masks;                // kMostWords of them
};

// The index of the lowest bit set in `mask` (not zero).
KESTROW_WALK_STEP std::size_t first_bit(std::uint64_t mask) {
  return static_cast<std::size_t>(static_cast<unsigned>(std::countr_zero(mask)));
}

// Marks the words of the input's ready bytes from the word `first` on. A block of whole words is
// followed by a word whose first byte is the zero after the ready bytes: marked, not read.
KESTROW_WALK_STEP void mark(Walk* w, std::size_t first) {
  const auto length = static_cast<std::size_t>(ready_end(w->input) - input_block(w->input));
  block_masks<kTokenEnds, kRareBytes>(input_block(w->input) + first * kWordSize,
                                      words_for(length) - first, w->masks + first);
  if (length % kWordSize == 0) w->masks[length / kWordSize] = Masks{0, ~std::uint64_t{0}};
}

// Goes on at `at`, within the ready bytes or the zero after them.
KESTROW_WALK_STEP void go_to(Walk* w, const unsigned char* at) {
  const auto offset = static_cast<std::size_t>(at - input_block(w->input));
  w->start = at;
  w->base = input_block(w->input) + offset / kWordSize * kWordSize;
  w->masks_at = w->masks + offset / kWordSize;
  w->unwalked = ~std::uint64_t{0} << (offset % kWordSize);
}

// Hands the output over and takes its room afresh.
KESTROW_WALK_STEP void renew_room(Walk* w) {
  commit_output(w->output, w->out);
  w->out = reserve_output(w->output);
}

// Writes out the output and keeps the input's bytes from `keep_from` while the next block is read
// after them; returns false when nothing was added (the end of the input or a failed read).
KESTROW_WALK_STEP bool keep_and_read(Walk* w, const unsigned char* keep_from) {
  renew_room(w);
  const std::size_t added = keep_and_refill(w->input, keep_from);
  if (added == 0) return false;
  mark(w, 0);
  return true;
}

// Writes the tokens that `ends`, delimiters of the word, end; returns false, with the walk's
// start where the general path takes over, at a token it must read. Only the first can end a token
// begun before the word, and next_word() saw to it that such a token is shorter than kTokenSize.
template <bool kTwoLines>
KESTROW_WALK_STEP bool write_tokens(Walk* w, std::uint64_t ends) {
  for (; ends != 0; ends &= ends - 1) {
    const unsigned char* const end = w->base + first_bit(ends);
    const auto length = static_cast<std::size_t>(end - w->start);
    const unsigned char delimiter = *end;
    w->out = put_move_token(w->out, &w->row, delimiter, w->start, length);
    if constexpr (kTwoLines) {
      if (delimiter == static_cast<unsigned char>(kNumberEnd) &&
          !set_black_separator(w->lines, w->start, length)) [[unlikely]] {
        w->start = end + 1;
        return false;
      }
    }
    w->start = end + 1;
  }
  return true;
}

// Where the walk goes on after a tag: in the same word, in a later one, or not at all.
enum Went { kStopped, kSameWord, kOtherWord };

// Writes the tag whose opening bracket is at `open` and goes on after it. Stops, with the tag's
// line break written and the walk's start at its content, when the general path must copy that
// content.
KESTROW_WALK_STEP Went write_tag(Walk* w, const unsigned char* open) {
  // The token before the bracket is dropped. The line break is written before the content is
  // read, as the general path does.
  w->out = settle_number(w->out, w->lines, &w->row);
  std::memcpy(w->out, kLineBreakText.bytes, kLineBreakText.length);
  w->out += kLineBreakText.length;
  const unsigned char* content = open + 1;
  std::size_t length = find_first<kTagStops>(content);
  if (content[length] != kTagClose || length >= kTokenSize) [[unlikely]] {
    // Content that runs past the ready bytes is kept, with its bracket, while the next block is
    // read after it.
    if (content + length == ready_end(w->input) && length < kTokenSize - 1) {
      if (keep_and_read(w, open)) length = find_first<kTagStops>(input_block(w->input) + 1);
      content = input_block(w->input) + 1;
      go_to(w, content);
    }
    if (content[length] != kTagClose || length >= kTokenSize) {
      w->start = content;
      return kStopped;
    }
  }
  w->out = put_tag(w->out, content, length);
  const unsigned char* after = content + length + 1;
  // A tag is nearly always followed by a space or a line break: the empty token that ends there
  // is written with the tag.
  if (is_token_end(*after)) {
    w->out = put_move_token(w->out, &w->row, *after, after, 0);
    ++after;
  }
  // Most tags end in the word where they began.
  if (after - w->base < static_cast<std::ptrdiff_t>(kWordSize)) {
    w->start = after;
    w->unwalked = ~std::uint64_t{0} << (after - w->base);
    return kSameWord;
  }
  go_to(w, after);
  return kOtherWord;
}

// At the zero byte at `zero`: reads on when it stands after the ready bytes, keeping the token
// begun before it; returns false when the general path must take over.
KESTROW_WALK_STEP bool read_past_zero(Walk* w, const unsigned char* zero) {
  // A zero within a token, or after one too long, or the end of the input: the general path's.
  if (zero != ready_end(w->input) || zero - w->start >= static_cast<std::ptrdiff_t>(kTokenSize)) {
    return false;
  }
  // Whatever is due is written before the read.
  w->out = settle_number(w->out, w->lines, &w->row);
  if (!keep_and_read(w, w->start)) {
    w->start = input_block(w->input);
    return false;
  }
  go_to(w, input_block(w->input));
  return true;
}

// Moves on to the next word; returns false when the token being read may end there with
// kTokenSize characters or more, which the general path drops.
KESTROW_WALK_STEP bool next_word(Walk* w) {
  w->base += kWordSize;
  ++w->masks_at;
  w->unwalked = ~std::uint64_t{0};
  return w->base + kWordSize - w->start <= static_cast<std::ptrdiff_t>(kTokenSize);
}

// Walks the rest of the word: its tokens, and its tags with the tokens after them, until the walk
// goes on in another word (true) or the general path takes over (false, with *stop set).
template <bool kTwoLines>
KESTROW_WALK_STEP bool walk_word(Walk* w, WalkStop* stop) {
  for (;;) {
    // The delimiters before the first rare byte, if any, then that byte.
    const std::uint64_t rares = (*w->masks_at)[kRares] & w->unwalked;
    if (!write_tokens<kTwoLines>(
            w, (*w->masks_at)[kEnds] & w->unwalked & ((rares & (~rares + 1)) - 1))) {
      return false;
    }
    if (rares == 0) return next_word(w);
    const unsigned char* const rare = w->base + first_bit(rares);
    if (*rare != static_cast<unsigned char>(kTagOpen)) return read_past_zero(w, rare);
    const Went went = write_tag(w, rare);
    if (went == kStopped) {
      *stop = kTagContent;
      return false;
    }
    if (went == kOtherWord) return true;
  }
}

template <bool kTwoLines>
WalkStop walk_layout(TextStream* input, MoveLines* lines, TextStream* output) {
  Masks masks[kMostWords];
  Walk w;
  w.masks = masks;
  w.input = input;
  w.output = output;
  w.lines = lines;
  w.row = lines->row;
  w.out = reserve_output(output);
  go_to(&w, ready_begin(input));
  mark(&w, static_cast<std::size_t>(w.masks_at - masks));
  WalkStop stop = kNextToken;
  // Where the output of the word being walked began: what each word writes is checked against
  // kMostPerWord where checks are on.
  [[maybe_unused]] const unsigned char* word_out = w.out;
  do {
    KESTROW_CHECK(w.out - word_out <= static_cast<std::ptrdiff_t>(kMostPerWord));
    // Each block filled is handed over before the next word, which has room for kMostPerWord.
    if (w.out >= block_end(output)) [[unlikely]]
      renew_room(&w);
    word_out = w.out;
  } while (walk_word<kTwoLines>(&w, &stop));
  KESTROW_CHECK(w.out - word_out <= static_cast<std::ptrdiff_t>(kMostPerWord));
  lines->row = w.row;
  set_position(input, w.start);
  commit_output(output, w.out);
  return stop;
}

}  // namespace

WalkStop walk(TextStream* input, MoveLines* lines, TextStream* output) {
  return lines->two_lines ? walk_layout<true>(input, lines, output)
                          : walk_layout<false>(input, lines, output);
}

}  // namespace kestrow
