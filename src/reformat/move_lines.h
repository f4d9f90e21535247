// Move lines, written from a table. Every token of move text is written as a separator and then
// the token itself; which separator, and which line state follows, depend only on the line state
// and on the kind of delimiter that ended the token (kEndsNumber for a full stop, kEndsToken for
// the rest). The table holds one step for each pair, with the separator's text in it, so that a
// token costs two fixed-width copies. The fast walk and the general path write every token
// through put_move_token().
//
// The ". " after a move number is left pending (kNumberPending) and becomes the start of the next
// separator, so that a move number costs no more than any other token. settle_number() writes it
// when something other than a token comes next: a tag, the end of the input, or a read of the
// input, so that every write is made before the read that follows it.
//
// In the two-line layout the separator before Black's move is a line break, the move number and
// kBlackMark, set at each move number. One longer than a step holds (a move number of more than
// kFastNumber characters) stands in MoveLines::long_black_separator, and the table is marked
// long_number, which keeps the fast walk out, until it no longer matters.

#ifndef KESTROW_REFORMAT_MOVE_LINES_H_
#define KESTROW_REFORMAT_MOVE_LINES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "reformat/grammar.h"
#include "reformat/runs.h"
#include "textstream/text_stream.h"

namespace kestrow {

// The reformatter's position within a numbered move.
enum LineState : std::uint8_t {
  kIdle,           // not within a numbered move
  kNumberPending,  // a move number has been written, its ". " not yet
  kAfterNumber,    // a move number and its ". " have been written
  kExpectWhite,    // the next token is White's move
  kExpectBlack,    // the next token is Black's move
  kLineStates
};

// The kinds of delimiter that choose a step.
enum DelimiterKind : std::uint8_t { kEndsToken, kEndsNumber, kDelimiterKinds };

// The kind of the move-text delimiter `delimiter` (not kTagOpen).
constexpr DelimiterKind delimiter_kind(unsigned char delimiter) {
  return delimiter == static_cast<unsigned char>(kNumberEnd) ? kEndsNumber : kEndsToken;
}

// What a step holds of its separator's text, which put_move_token() copies whole.
constexpr std::size_t kStepText = 16;

// The texts of the separators, as the output stream writes them.
constexpr auto kLineBreakText = text_mode(kLineBreak);
constexpr auto kNumberMarkText = text_mode(kNumberMark);
static_assert(kNumberMarkText.length <= kRunCopy);

// Black's separator of the two-line layout is a line break, the move number and kBlackMark: a step
// holds it for a move number of up to kFastNumber characters.
constexpr std::size_t kBlackMarkLength = text_mode(kBlackMark).length;
static_assert(kBlackMarkLength == length_of(kBlackMark), "kBlackMark is written as it stands");
static_assert(kLineBreakText.length + kBlackMarkLength < kStepText);
constexpr std::size_t kFastNumber = kStepText - kLineBreakText.length - kBlackMarkLength;

// One step: the separator to write before a token, and the line state after it.
struct alignas(32) MoveStep {
  unsigned char
      text[kStepText];   // the separator, unless it is longer: then it is long_black_separator
  std::size_t length;    // its length, as wide as a pointer to add it to one
  const MoveStep* next;  // the first step of the next line state's row
};

// The table, and the line state as the first step of its row. The steps point into the table: it
// is filled where it is used, and never copied.
struct MoveLines {
  MoveStep steps[kLineStates][kDelimiterKinds];
  const MoveStep* row;  // the line state: the first step of its row
  bool two_lines;
  bool long_number;  // Black's separator is longer than a step holds: it is in long_black_separator
  unsigned char
      long_black_separator[kLineBreakText.length + kTokenSize + kBlackMarkLength + kRunCopy];
};

// Fills the table for the layout, with the line state at kIdle.
void init_move_lines(MoveLines* lines, bool two_lines);

// A bit that is set in every delimiter of kind kEndsNumber and clear in every other, found from
// the grammar; -1 when there is none, and the kind is then looked up.
constexpr int kKindBit = [] {
  for (int bit = 0; bit < 8; ++bit) {
    bool tells = true;
    for (const char* d = kMoveDelimiters; *d != '\0'; ++d) {
      const auto c = static_cast<unsigned char>(*d);
      if (c != static_cast<unsigned char>(kTagOpen) &&
          ((c >> bit) & 1u) != (delimiter_kind(c) == kEndsNumber ? 1u : 0u)) {
        tells = false;
      }
    }
    if (tells) return bit;
  }
  return -1;
}();

// The step of `row`'s line state for the move-text delimiter `delimiter` (not kTagOpen).
inline const MoveStep* step_for(const MoveStep* row, unsigned char delimiter) {
  if constexpr (kKindBit >= 0 && (sizeof(MoveStep) >> kKindBit) << kKindBit == sizeof(MoveStep)) {
    // The bit itself, scaled to the size of a step: the step's offset in bytes.
    const std::size_t offset = (delimiter & (1u << kKindBit)) * (sizeof(MoveStep) >> kKindBit);
    return reinterpret_cast<const MoveStep*>(reinterpret_cast<const unsigned char*>(row) + offset);
  } else {
    return row + delimiter_kind(delimiter);
  }
}

// Writes the `length` bytes at `token`, which `delimiter` ended, after the separator that the
// line state *row calls for, and moves *row on; returns the end of what it wrote. The separator
// must stand in its step (not long_black_separator); `token` and `out` need kRunCopy bytes to
// spare, and `out` kStepText too.
inline unsigned char* put_move_token(unsigned char* out, const MoveStep** row,
                                     unsigned char delimiter, const unsigned char* token,
                                     std::size_t length) {
  const MoveStep* step = step_for(*row, delimiter);
  std::memcpy(out, step->text, kStepText);
  out = put_run(out + step->length, token, length);
  *row = step->next;
  return out;
}

// Writes a move number's pending ". ", if the line state *row has one; returns the end of the
// output.
inline unsigned char* settle_number(unsigned char* out, const MoveLines* lines,
                                    const MoveStep** row) {
  if (*row != lines->steps[kNumberPending]) return out;
  std::memcpy(out, kNumberMarkText.bytes, kRunCopy);
  *row = lines->steps[kAfterNumber];
  return out + kNumberMarkText.length;
}

// Sets the Black separator of the long move number `number` of `length` characters in
// long_black_separator.
void set_long_black_separator(MoveLines* lines, const unsigned char* number, std::size_t length);

// Sets Black's separator of the two-line layout for the move number `number` of `length`
// characters (kFastNumber bytes readable). Returns false when it is too long for its step: then
// it stands in long_black_separator and the table is marked long_number.
inline bool set_black_separator(MoveLines* lines, const unsigned char* number, std::size_t length) {
  if (length > kFastNumber) [[unlikely]] {
    set_long_black_separator(lines, number, length);
    return false;
  }
  MoveStep& black = lines->steps[kExpectBlack][kEndsToken];
  unsigned char* text = black.text + kLineBreakText.length;
  std::memcpy(text, number, kFastNumber);
  std::memcpy(text + length, kBlackMark, kBlackMarkLength);
  black.length = kLineBreakText.length + length + kBlackMarkLength;
  return true;
}

// The general path: writes a token ended by `delimiter` (kRunCopy bytes readable) to `output` as
// put_move_token() does, from any line state, and sets Black's separator at a move number.
void write_move_token(MoveLines* lines, TextStream* output, unsigned char delimiter,
                      const unsigned char* token, std::size_t length);

// The general path: writes a move number's pending ". " to `output`, if there is one.
void settle_number(MoveLines* lines, TextStream* output);

}  // namespace kestrow

#endif  // KESTROW_REFORMAT_MOVE_LINES_H_
