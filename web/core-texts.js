// The texts of the core's output that the page needs, written in by the build from the core's own
// (src/reformat/grammar.h; see core-texts.cmake), so that a change there reaches the page. In the
// source folder the values are the build's placeholders.

/** Before each game of a result, with its line breaks. */
export const kGameSeparator = "@KESTROW_TEXT_kGameSeparator@";

/** The line that opens each game of a result. */
export const kGameStart = kGameSeparator.replace(/\n/g, '');
