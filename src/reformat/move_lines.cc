#include "reformat/move_lines.h"

namespace kestrow {

namespace {

// The texts `first` and then `second`.
template <std::size_t kFirst, std::size_t kSecond>
consteval FixedText<kFirst + kSecond> join(const FixedText<kFirst>& first,
                                           const FixedText<kSecond>& second) {
  FixedText<kFirst + kSecond> joined{};
  for (std::size_t i = 0; i < first.length; ++i) joined.bytes[joined.length++] = first.bytes[i];
  for (std::size_t i = 0; i < second.length; ++i) joined.bytes[joined.length++] = second.bytes[i];
  return joined;
}

constexpr FixedText<1> kNothing{};
constexpr auto kTokenSeparatorText = text_mode(kTokenSeparator);
constexpr auto kOneLineSeparatorText = text_mode(kOneLineSeparator);
constexpr auto kNumberThenBreak = join(kNumberMarkText, kLineBreakText);
constexpr auto kBlackOfNoNumber = join(kLineBreakText, text_mode(kBlackMark));

// Every fixed separator fits its step.
static_assert(kTokenSeparatorText.length <= kStepText &&
              kOneLineSeparatorText.length <= kStepText && kNumberThenBreak.length <= kStepText &&
              kBlackOfNoNumber.length <= kStepText);

// Sets the step of `state` at delimiters of `kind` to write `text` and go to `next`.
template <std::size_t kRoom>
void set_step(MoveLines* lines, LineState state, DelimiterKind kind, const FixedText<kRoom>& text,
              LineState next) {
  MoveStep& step = lines->steps[state][kind];
  step.length = text.length;
  std::memcpy(step.text, text.bytes, text.length);
  step.next = lines->steps[next];
}

}  // namespace

void init_move_lines(MoveLines* lines, bool two_lines) {
  std::memset(lines, 0, sizeof(*lines));
  lines->two_lines = two_lines;
  lines->row = lines->steps[kIdle];
  // A space or a line break: the moves of a numbered move, then ordinary tokens after a space.
  // Black's separator of the two-line layout is set again at each move number.
  set_step(lines, kIdle, kEndsToken, kTokenSeparatorText, kIdle);
  set_step(lines, kNumberPending, kEndsToken, kNumberMarkText, kExpectWhite);
  set_step(lines, kAfterNumber, kEndsToken, kNothing, kExpectWhite);
  set_step(lines, kExpectWhite, kEndsToken, kNothing, kExpectBlack);
  if (two_lines) {
    set_step(lines, kExpectBlack, kEndsToken, kBlackOfNoNumber, kIdle);
  } else {
    set_step(lines, kExpectBlack, kEndsToken, kOneLineSeparatorText, kIdle);
  }
  // A full stop ends a move number: a new line, whatever the state.
  set_step(lines, kIdle, kEndsNumber, kLineBreakText, kNumberPending);
  set_step(lines, kNumberPending, kEndsNumber, kNumberThenBreak, kNumberPending);
  set_step(lines, kAfterNumber, kEndsNumber, kLineBreakText, kNumberPending);
  set_step(lines, kExpectWhite, kEndsNumber, kLineBreakText, kNumberPending);
  set_step(lines, kExpectBlack, kEndsNumber, kLineBreakText, kNumberPending);
}

void set_long_black_separator(MoveLines* lines, const unsigned char* number, std::size_t length) {
  MoveStep& black = lines->steps[kExpectBlack][kEndsToken];
  unsigned char* text = lines->long_black_separator;
  std::memcpy(text, kLineBreakText.bytes, kLineBreakText.length);
  std::memcpy(text + kLineBreakText.length, number, length);
  std::memcpy(text + kLineBreakText.length + length, kBlackMark, kBlackMarkLength);
  black.length = kLineBreakText.length + length + kBlackMarkLength;
  lines->long_number = true;
}

void write_move_token(MoveLines* lines, TextStream* output, unsigned char delimiter,
                      const unsigned char* token, std::size_t length) {
  unsigned char* out = reserve_output(output);
  const MoveStep* step = step_for(lines->row, delimiter);
  if (step->length > kStepText) {
    // Black's separator after a long move number.
    out = put_run(out, lines->long_black_separator, step->length);
    out = put_run(out, token, length);
    lines->row = step->next;
  } else {
    out = put_move_token(out, &lines->row, delimiter, token, length);
  }
  commit_output(output, out);
  // A short move number's separator takes the place of a long one's.
  if (lines->two_lines && delimiter_kind(delimiter) == kEndsNumber &&
      set_black_separator(lines, token, length)) {
    lines->long_number = false;
  }
  // Black's separator is used only after a move number: a long one stops mattering here.
  if (lines->row == lines->steps[kIdle]) lines->long_number = false;
}

void settle_number(MoveLines* lines, TextStream* output) {
  if (lines->row != lines->steps[kNumberPending]) return;
  commit_output(output, settle_number(reserve_output(output), lines, &lines->row));
}

}  // namespace kestrow
