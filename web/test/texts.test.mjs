// The texts of the page's messages: a failure said in full for one file and shortly for one of
// several, the end of a run, and a cancel.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {cancelText, choiceText, doneText, failure, renamedText, setFailedText, tooLongText}
  from '../texts.js';

const nbsp = (text) => text.replace(/(\d) (bytes|kB|MB)/g, '$1\u00a0$2');

test('each failure has a full and a short wording, from one place', () => {
  const cases = [
    [{status: 1, readFailedAt: 0}, 'g.pgn could not be read', /^g\.pgn could not be read\. It may .* Choose it again to retry\.$/],
    [{status: 1, readFailedAt: 2e6}, 'reading g.pgn failed after 2.0 MB',
      /^Reading g\.pgn failed after 2\.0\sMB of 5\.0\sMB: .* choose it again to retry\.$/],
    [{status: 1, readFailedAt: -1, saveError: 'disk full'}, 'g.pgn: its result could not be written (disk full)',
      /^The result could not be written to the file you chose: disk full\. Nothing was saved\.$/],
    [{status: -1, error: 'no core'}, 'Kestrow could not start: no core', /^Kestrow could not start: no core$/],
    [{status: 1, readFailedAt: -1, changedTo: 5100000}, 'g.pgn changed after it was chosen',
      /^g\.pgn changed after it was chosen: it had 5\.0\sMB then, and has 5\.1\sMB now\. Nothing was saved; choose it again to reformat it as it is now\.$/],
    [{status: 3, readFailedAt: -1}, 'g.pgn could not be reformatted (exit status 3)',
      /^g\.pgn could not be reformatted \(exit status 3\)\.$/],
  ];
  for (const [result, short, full] of cases) {
    const said = failure(result, 'g.pgn', 5e6);
    assert.equal(said.short, nbsp(short));
    assert.match(said.full, full);
  }
});

test('the end of a run says what was read and written, and where, and what failed', () => {
  const one = {files: 1, of: 1, read: 500, written: 700, failed: []};
  assert.equal(doneText(one, {}), nbsp('Done: 500 bytes read, 700 bytes written.'));
  assert.equal(doneText(one, {savedTo: 'r.pgn'}), nbsp('Done: 500 bytes read, 700 bytes written to r.pgn.'));
  const set = {files: 2, of: 3, read: 2000, written: 3000, failed: ['c.pgn could not be read']};
  assert.equal(doneText(set, {zip: 'k.out.zip'}), nbsp('Done: 2 of 3 files, 2.0 kB read, 3.0 kB ' +
      'written, in k.out.zip. Not reformatted: c.pgn could not be read.'));
  assert.equal(doneText({...set, of: 2, failed: []}, {folder: 'out'}),
               nbsp('Done: 2 files, 2.0 kB read, 3.0 kB written into out.'));
  assert.equal(setFailedText(null, 0, ['a', 'b']), 'No file could be reformatted. Not reformatted: a; b.');
  assert.equal(setFailedText('The zip could not be made.', 0, []), 'The zip could not be made.');
  assert.equal(setFailedText('Stopped.', 1, []), 'Stopped. The 1 result written before stay there.');
});

test('a cancel says that nothing was saved, or what stays in the folder', () => {
  assert.equal(cancelText(0, 'g.pgn'), 'Cancelled: nothing was saved. Press Reformat to run g.pgn again.');
  assert.match(cancelText(2, 'the files'), /^Cancelled: nothing more was saved\. The 2 results already written into the folder stay there;/);
});

test('a choice says what was taken, and names the files skipped as not PGN', () => {
  const file = (name, size) => ({file: {name, size}});
  assert.equal(choiceText([file('a.pgn', 500)], null, null, []),
               nbsp('a.pgn, 500 bytes: choose a layout and press Reformat.'));
  assert.equal(choiceText([file('a.pgn', 500), file('b.pgn', 1500)], 'club', null, ['x.png']),
               nbsp('2 files from club, 2.0 kB in all: choose a layout and press Reformat. ' +
                    'Skipped, as their names do not end in .pgn: x.png.'));
  assert.equal(choiceText([], null, null, ['1.png', '2.txt', '3', '4.doc']),
               'Skipped, as their names do not end in .pgn: 1.png, 2.txt, 3 and 1 more.');
  assert.equal(choiceText([], null, 'club', []), 'No .pgn file was found in club.');
});

test('a result too long to print says the limit, and claims no count of pages', () => {
  assert.equal(tooLongText(2.5e6, 2e6, false), nbsp('At 2.5 MB, the result is too long to print or ' +
      'copy from this page, which does so up to 2.0 MB. Download it, and print or copy it from ' +
      'another program.'));
  assert.match(tooLongText(3e6, 2e6, true), /Open the saved result in another program/);
});

test('results renamed to keep them apart are said, each with its input', () => {
  assert.equal(renamedText(['g.pgn (file 1)', 'g.pgn (file 2)'], ['g.pgn', 'g.pgn'],
                           ['g.out.pgn', 'g (2).out.pgn']),
               ' Renamed to keep them apart: g.pgn (file 2) is g (2).out.pgn.');
  assert.equal(renamedText(['a.pgn'], ['a.pgn'], ['a.out.pgn']), '');
});
