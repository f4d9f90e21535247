// Tag pairs: a "[" in the move text starts a tag, which is copied whole onto a line of its own.
// An Event tag, which opens a game, is preceded by the game separator. The fast walk copies a tag
// as it stands in the input (put_tag); the general path reads it through read_token
// (copy_tag_content). Both write the separator through put_game_separator().

#ifndef KESTROW_REFORMAT_TAGS_H_
#define KESTROW_REFORMAT_TAGS_H_

#include <cstddef>

#include "reformat/grammar.h"
#include "reformat/runs.h"
#include "textstream/text_stream.h"

namespace kestrow {

constexpr auto kGameSeparatorText = text_mode(kGameSeparator);

// True when the tag content `content` (zero-terminated, or with at least length_of(kEventWord)
// readable bytes) begins with kEventWord, the letters A to Z in either case.
inline bool is_event_tag(const unsigned char* content) {
  for (std::size_t i = 0; i < length_of(kEventWord); ++i) {
    // A letter's two cases differ in bit 5 alone, and no other byte has either form once that bit
    // is set. A shorter content stops at its zero, which matches nothing.
    const auto want = static_cast<unsigned char>(kEventWord[i]);
    const bool letter = (want | 0x20) >= 'a' && (want | 0x20) <= 'z';
    const unsigned char c = letter ? content[i] | 0x20 : content[i];
    if (c != (letter ? want | 0x20 : want)) return false;
  }
  return true;
}

// Writes the game separator when the tag content `content` is an Event tag's; returns the end of
// the output.
inline unsigned char* put_game_separator(unsigned char* out, const unsigned char* content) {
  if (!is_event_tag(content)) return out;
  std::memcpy(out, kGameSeparatorText.bytes, kGameSeparatorText.length);
  return out + kGameSeparatorText.length;
}

// Writes the tag whose content, `length` bytes without a line feed at `content`, stands between
// its kTagOpen and its kTagClose in the input: the game separator if it is due, then the tag from
// bracket to bracket as it stands. Returns the end of the output; `out` and the input need
// kRunCopy bytes to spare.
inline unsigned char* put_tag(unsigned char* out, const unsigned char* content,
                              std::size_t length) {
  out = put_game_separator(out, content);
  return put_run(out, content - 1, length + 2);
}

// The most put_tag() writes for content of `length` bytes, with what its copy may run over.
constexpr std::size_t most_put_tag(std::size_t length) {
  return kGameSeparatorText.length + length + 2 + kRunCopy;
}

// The general path: reads the content of a tag whose kTagOpen has been read and whose line break
// has been written, and writes it (the game separator for an Event tag, then the tag; its content
// may span lines). `token` (kTokenSize bytes) is the reformatter's own. A tag of kTokenSize or more
// characters is not copied, and its content from character kTokenSize + 1 on is left to be read
// as ordinary tokens. Returns false when the input ended within the tag.
bool copy_tag_content(TextStream* input, TextStream* output, char* token);

}  // namespace kestrow

#endif  // KESTROW_REFORMAT_TAGS_H_
