// The page's pure rules: the names of the results, the choice of files, sizes, text and the limits
// of Print and Copy, and cutting a result into its games for printing.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {canOfferText, copyText, kTextLimit, labels, outputName, resultPaths, size, splitGames, takeChoice, toText}
  from '../rules.js';

test('a result is named after its input, and names that differ only in case are kept apart', () => {
  const cases = [
    [['a.pgn'], ['a.out.pgn']],
    [['A.PGN', 'notes.txt'], ['A.out.pgn', 'notes.txt.out.pgn']],
    // Windows' folders ignore case: Game.pgn and game.PGN would be one file there.
    [['Game.pgn', 'game.PGN', 'GAME.pgn'], ['Game.out.pgn', 'game (2).out.pgn', 'GAME (3).out.pgn']],
    [['x/a.pgn', 'y/a.pgn', 'x/A.pgn'], ['x/a.out.pgn', 'y/a.out.pgn', 'x/A (2).out.pgn']],
    // A name that is already taken by a numbered one moves on to the next number.
    [['a (2).pgn', 'a.pgn', 'a.pgn'], ['a (2).out.pgn', 'a.out.pgn', 'a (3).out.pgn']],
  ];
  for (const [inputs, results] of cases) assert.deepEqual(resultPaths(inputs), results, inputs.join());
  assert.equal(outputName('games.Pgn'), 'games.out.pgn');
});

test('files that all come from one folder are named under it, sorted as people count', () => {
  const file = (path) => ({path});
  assert.deepEqual(takeChoice([file('club/r10.pgn'), file('club/r9.pgn'), file('club/sub/a.pgn')]),
                   {folder: 'club', list: [file('r9.pgn'), file('r10.pgn'), file('sub/a.pgn')]});
  assert.deepEqual(takeChoice([file('a/x.pgn'), file('b/y.pgn')]),
                   {folder: null, list: [file('a/x.pgn'), file('b/y.pgn')]});
  assert.deepEqual(takeChoice([file('x.pgn')]), {folder: null, list: [file('x.pgn')]});
  assert.deepEqual(takeChoice([]), {folder: null, list: []});
});

test('sizes in words, a number and its unit held together', () => {
  const cases = [[0, '0 bytes'], [999, '999 bytes'], [1000, '1.0 kB'], [1_999_999, '2.0 MB'],
    [2e6, '2.0 MB'], [1.25e9, '1.25 GB']];
  for (const [bytes, words] of cases) assert.equal(size(bytes), words.replace(' ', '\u00a0'));
});

test('a result becomes text: UTF-8 where it is, else the Windows code page, lines ending in LF', () => {
  assert.equal(toText(new Uint8Array([0x61, 0xc3, 0xa9, 0x0d, 0x0a, 0x62])), 'a\u00e9\nb');
  assert.equal(toText(new Uint8Array([0x61, 0xe9, 0x0d, 0x0a])), 'a\u00e9\n');
});

test('Print and Copy are offered up to the limit, and only for results kept whole', () => {
  const bytes = new Uint8Array(1);
  assert.equal(canOfferText([bytes], kTextLimit), true);
  assert.equal(canOfferText([bytes], kTextLimit + 1), false);
  assert.equal(canOfferText([bytes, null], 10), false, 'one result was too long to keep');
  assert.equal(canOfferText([], 0), false, 'nothing to offer');
});

test('a result is cut into games at the line that opens each, its banner with the first', () => {
  const line = '____';
  const text = `[banner]\n\n${line}\n[Event "a"]\n1. e4\n\n${line}\n[Event "b"]\n`;
  assert.deepEqual(splitGames(text, line),
                   [`[banner]\n\n${line}\n[Event "a"]\n1. e4\n`, `${line}\n[Event "b"]\n`]);
  assert.deepEqual(splitGames(`${line}\nx\n`, line), [`${line}\nx\n`]);
  assert.deepEqual(splitGames('[banner]\n', line), ['[banner]\n'], 'no game: one piece');
  // A separator with characters that mean something in a pattern is taken as it is.
  assert.deepEqual(splitGames('a\n*.*\nb\n+++\nc', '*.*'), ['a\n*.*\nb\n+++\nc']);
});

test('Copy gives one result as it is, and several each on lines of its own under its name', () => {
  assert.equal(copyText(['1. e4, e5 1-0'], ['a.out.pgn']), '1. e4, e5 1-0');
  assert.equal(copyText(['x 1-0', 'y\n'], ['a.out.pgn', 'b/a.out.pgn']),
               '==> a.out.pgn <==\nx 1-0\n\n==> b/a.out.pgn <==\ny\n');
});

test('files of one name are told apart in messages by their place in the set', () => {
  assert.deepEqual(labels(['a/g.pgn', 'g.pgn', 'G.PGN', 'h.pgn']),
                   ['a/g.pgn', 'g.pgn (file 2)', 'G.PGN (file 3)', 'h.pgn']);
});
