// The reformatter's fast path: stage 2 of a two-stage reader. Stage 1, the SIMD primitives
// (simd/byte_masks.h), marks each word of the input's block: the delimiters that end move-text
// tokens, and the rare bytes (a tag's opening bracket and the zero byte). walk() then takes the
// tokens in order from the masks and hands each to the same writers as the general path
// (put_move_token, put_tag), writing into the output's reserved room, whose size it checks once a
// word. A token or a tag that runs past the block is kept while the next block is read after it.
//
// Whatever is rare goes back to the general path, token by token through read_token: a zero byte
// within a token, a token or tag of kTokenSize characters or more, a tag that holds a line feed or
// runs past the next block too, the end of the input, and a move number too long for its step in
// the two-line layout. The two paths differ in how they find bytes, never in what they write.

#ifndef KESTROW_REFORMAT_WALK_H_
#define KESTROW_REFORMAT_WALK_H_

#include "reformat/move_lines.h"
#include "textstream/text_stream.h"

namespace kestrow {

// Where walk() stopped.
enum WalkStop {
  kNextToken,  // the token at the input's position is the general path's to read
  kTagContent  // a tag's opening bracket has been read and its line break written: the general
               // path copies its content (copy_tag_content)
};

// Reformats the input's tokens from its position on, as far as the fast path goes, and returns
// where it stopped, with the input's position, the line state and the output where it left them.
// `lines` must not be marked long_number. Every full block of output is written out before each
// read and before it returns.
WalkStop walk(TextStream* input, MoveLines* lines, TextStream* output);

}  // namespace kestrow

#endif  // KESTROW_REFORMAT_WALK_H_
