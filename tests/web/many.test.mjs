// Several files at once, as people keep them: chosen together, dropped together, or a folder. Each
// result in the zip equals the committed expected file (the console program's output) byte for
// byte, under NAME.out.pgn; two inputs of the same name keep apart; the progress follows the whole
// set and names the file under way; a file that cannot be read is named and the rest complete;
// Cancel leaves nothing offered; and, where the browser can write into a folder the user chooses,
// each result is written there as soon as it is done.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {appendFileSync, copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync,
  statSync, writeFileSync} from 'node:fs';
import {join, relative} from 'node:path';
import {firefox, isShown, openPage, runEnd, takeDownload, top, useBrowser, watchRun, writeGames}
  from './harness.mjs';

const examples = join(top, 'examples');
const cases = join(top, 'tests', 'e2e', 'cases');

// The files of a zip, as `unzip` (Info-ZIP) extracts them, checking every CRC: {path: bytes}.
function unzipped(bytes, scratch) {
  const folder = mkdtempSync(join(scratch, 'unzipped-'));
  try {
    writeFileSync(join(folder, 'result.zip'), bytes);
    execFileSync('unzip', ['-q', 'result.zip', '-d', 'out'], {cwd: folder});
    const files = {};
    const walk = (dir) => {
      for (const entry of readdirSync(dir, {withFileTypes: true})) {
        const path = join(dir, entry.name);
        if (entry.isDirectory()) walk(path);
        else files[relative(join(folder, 'out'), path)] = readFileSync(path);
      }
    };
    walk(join(folder, 'out'));
    return files;
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// Records every text that the progress line shows, while the page runs.
function recordProgressText(page) {
  return page.evaluate(() => {
    window.progressTexts = [];
    const line = document.getElementById('progress-text');
    new MutationObserver(() => window.progressTexts.push(line.textContent))
        .observe(line, {childList: true, characterData: true, subtree: true});
  });
}

function message(page) {
  return page.$eval('#message', (e) => e.textContent);
}

// Files dropped on the drop zone, as a drag from the desktop delivers them: [[name, text]].
function dropFiles(page, files) {
  return page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const [name, text] of list) {
      transfer.items.add(new File([text], name, {type: 'application/x-chess-pgn'}));
    }
    const zone = document.getElementById('drop');
    const options = {dataTransfer: transfer, bubbles: true, cancelable: true};
    zone.dispatchEvent(new DragEvent('dragover', options));
    zone.dispatchEvent(new DragEvent('drop', options));
  }, files);
}

const hex = (bytes) => bytes.toString('hex');

// Checks that the files of a zip are exactly those of `expected`, {name: the path of the console
// program's output}, each byte for byte.
function assertHolds(files, expected) {
  assert.deepEqual(Object.keys(files).sort(), Object.keys(expected).sort());
  for (const [name, path] of Object.entries(expected)) {
    assert.ok(files[name].equals(readFileSync(path)), `${name}: the console program's bytes`);
  }
}

describe('several files at once', () => {
  const context = useBrowser();

  // Five files, two pairs of which have the same name (one pair differing only in case, which
  // Windows' folders do not tell apart).
  for (const [layout, ending] of [['one', '.out'], ['two', '.out2']]) {
    test(`chosen together, layout ${layout}: one zip of the console's bytes, names kept apart, ` +
         'progress over the set', async () => {
      const other = join(context.scratch, `other-${layout}`);
      mkdirSync(other);
      copyFileSync(join(cases, 'casual_game.pgn'), join(other, 'immortal_game.pgn'));
      copyFileSync(join(cases, 'move_lines.pgn'), join(other, 'TWO_GAMES.PGN'));
      const inputs = [join(examples, 'immortal_game.pgn'), join(examples, 'site_export.pgn'),
        join(cases, 'two_games.pgn'), join(other, 'immortal_game.pgn'), join(other, 'TWO_GAMES.PGN')];
      // The results expected under each name, whichever of a pair takes the plain name.
      const expected = {
        'immortal_game.out.pgn': [join(examples, 'immortal_game'), join(cases, 'casual_game')],
        'site_export.out.pgn': [join(examples, 'site_export')],
        'two_games.out.pgn': [join(cases, 'two_games'), join(cases, 'move_lines')],
      };
      const page = await openPage(context.session, context.url);
      try {
        await (await page.$('#file')).uploadFile(...inputs);
        const total = inputs.reduce((sum, path) => sum + statSync(path).size, 0);
        assert.match(await message(page), /^5 files, [0-9.]+\skB in all/);
        await page.click(`input[name=layout][value=${layout}]`);
        await recordProgressText(page);
        await page.click('#start');
        assert.equal((await runEnd(page)).status, 0, await message(page));
        // The results renamed to keep them apart are said, each with the input it came from.
        assert.match(await message(page), new RegExp('^Done: 5 files, .* in kestrow\\.out\\.zip\\. ' +
            'Renamed to keep them apart: immortal_game\\.pgn \\(file 2\\) is immortal_game ' +
            '\\(2\\)\\.out\\.pgn; TWO_GAMES\\.PGN \\(file 5\\) is TWO_GAMES \\(2\\)\\.out\\.pgn\\.$'));

        const saved = await takeDownload(context.session, page);
        assert.equal(saved.name, 'kestrow.out.zip');
        const files = unzipped(saved.bytes, context.scratch);
        const names = Object.keys(files);
        assert.equal(new Set(names.map((name) => name.toLowerCase())).size, 5,
                     `five names, apart in any case: ${names}`);
        const found = {};
        for (const name of names) {
          const key = name.replace(' (2)', '').toLowerCase();
          assert.ok(key in expected, `an unexpected name: ${name}`);
          (found[key] = found[key] || []).push(hex(files[name]));
        }
        for (const [key, bases] of Object.entries(expected)) {
          assert.deepEqual(found[key].sort(),
                           bases.map((base) => hex(readFileSync(base + ending))).sort(), key);
        }

        const steps = await page.evaluate(() => window.kestrowTest.progress);
        assert.ok(steps.every((s) => s.total === total), 'the whole set is the total');
        assert.ok(steps.every((s, i) => i === 0 || s.done >= steps[i - 1].done), 'forward only');
        assert.equal(steps.at(-1).done, total);
        const texts = await page.evaluate(() => window.progressTexts);
        for (let i = 1; i <= 5; i++) {
          assert.ok(texts.some((t) => t.startsWith(`File ${i} of 5, `) && t.endsWith(' read in all.')),
                    `file ${i} is named: ${texts}`);
        }
      } finally {
        await page.close();
      }
    });
  }

  // A file gone before the run starts, and (where the browser notices) a file that changes while
  // it is read: each is named, and the others are all in the zip; nothing of it is.
  const broken = [
    ['gone before the run', (file) => rmSync(file), /gone\.pgn could not be read/],
    ['changed while read', (file) => appendFileSync(file, '1. e4 e5\n'),
     /reading gone\.pgn failed after [0-9.]+\sMB/, 'Firefox reads a file that grows up to the ' +
     'size it had when chosen, so the run succeeds on the bytes that were chosen'],
  ];
  for (const [what, breakIt, said, skipFirefox] of broken) {
    test(`a file ${what} is named, and the rest complete`,
         {skip: firefox && skipFirefox}, async () => {
      const folder = mkdtempSync(join(context.scratch, 'broken-'));
      const [first, gone, last] = ['a.pgn', 'gone.pgn', 'z.pgn'].map((name) => join(folder, name));
      copyFileSync(join(examples, 'immortal_game.pgn'), first);
      writeGames(gone, 96 << 20);
      copyFileSync(join(examples, 'site_export.pgn'), last);
      const page = await openPage(context.session, context.url);
      try {
        await (await page.$('#file')).uploadFile(first, gone, last);
        if (what.startsWith('gone')) breakIt(gone);
        await page.click('#start');
        if (!what.startsWith('gone')) {
          // Past the first slices of the second file (the first is a few kB).
          await page.waitForFunction(() => window.kestrowTest.progress.some((p) => p.done > 4e6),
                                     {polling: 10});
          breakIt(gone);
        }
        assert.equal((await runEnd(page)).status, 0, await message(page));
        assert.match(await message(page), /^Done: 2 of 3 files/);
        assert.match(await message(page), said);
        assert.equal(await page.$eval('#message', (e) => e.className), 'error', 'it stands out');
        const files = unzipped((await takeDownload(context.session, page)).bytes, context.scratch);
        assertHolds(files, {'a.out.pgn': join(examples, 'immortal_game.out'),
          'z.out.pgn': join(examples, 'site_export.out')});
      } finally {
        await page.close();
      }
    });
  }

  test('Cancel stops the set, nothing is offered, and a new run works', async () => {
    const folder = mkdtempSync(join(context.scratch, 'cancel-'));
    const big = ['one.pgn', 'two.pgn'].map((name) => join(folder, name));
    for (const file of big) writeGames(file, 60 << 20);
    const page = await openPage(context.session, context.url);
    try {
      await (await page.$('#file')).uploadFile(...big);
      await page.click('#start');
      await page.waitForFunction(() => window.kestrowTest.progress.length > 1, {polling: 10});
      await page.click('#cancel');
      assert.deepEqual(await runEnd(page), {status: null});
      assert.match(await message(page), /^Cancelled: nothing was saved/);
      await new Promise((resolve) => setTimeout(resolve, 1500));
      for (const part of ['#download', '#preview', '#print', '#copy', '#progress']) {
        assert.equal(await isShown(page, part), false, `${part} after Cancel`);
      }
      await (await page.$('#file')).uploadFile(join(examples, 'immortal_game.pgn'),
                                              join(examples, 'site_export.pgn'));
      await watchRun(page);
      await page.click('#start');
      assert.equal((await runEnd(page)).status, 0);
      const files = unzipped((await takeDownload(context.session, page)).bytes, context.scratch);
      assertHolds(files, {'immortal_game.out.pgn': join(examples, 'immortal_game.out'),
        'site_export.out.pgn': join(examples, 'site_export.out')});
    } finally {
      await page.close();
    }
  });

  test('dropped together: one zip of them', async () => {
    const page = await openPage(context.session, context.url);
    try {
      await dropFiles(page, [['round 1.pgn', readFileSync(join(examples, 'immortal_game.pgn'), 'latin1')],
        ['round 2.pgn', readFileSync(join(cases, 'two_games.pgn'), 'latin1')]]);
      assert.match(await message(page), /^2 files, /);
      await page.click('#start');
      assert.equal((await runEnd(page)).status, 0, await message(page));
      const files = unzipped((await takeDownload(context.session, page)).bytes, context.scratch);
      assertHolds(files, {'round 1.out.pgn': join(examples, 'immortal_game.out'),
        'round 2.out.pgn': join(cases, 'two_games.out')});
    } finally {
      await page.close();
    }
  });

  test('a folder chosen: its .pgn files, in its subfolders too, into FOLDER.out.zip',
       {skip: firefox && 'Firefox\'s WebDriver BiDi cannot put a folder into a file input'},
       async () => {
    const folder = join(context.scratch, 'Spring league');
    mkdirSync(join(folder, 'round 2'), {recursive: true});
    copyFileSync(join(examples, 'immortal_game.pgn'), join(folder, 'game.pgn'));
    copyFileSync(join(examples, 'site_export.pgn'), join(folder, 'round 2', 'game.pgn'));
    writeFileSync(join(folder, 'notes.txt'), 'not a game');
    const page = await openPage(context.session, context.url);
    try {
      assert.equal(await isShown(page, '#folder'), true, 'a folder can be chosen');
      await (await page.$('#folder')).uploadFile(folder);
      assert.match(await message(page), /^2 files from Spring league, .* Skipped, as their names do not end in \.pgn: Spring league\/notes\.txt\.$/);
      assert.equal(await page.$eval('#file', (e) => e.files.length), 2,
                   'the file input names the files taken, as many as the page says');
      await page.click('#start');
      assert.equal((await runEnd(page)).status, 0, await message(page));
      const saved = await takeDownload(context.session, page);
      assert.equal(saved.name, 'Spring league.out.zip');
      const files = unzipped(saved.bytes, context.scratch);
      assertHolds(files, {'game.out.pgn': join(examples, 'immortal_game.out'),
        'round 2/game.out.pgn': join(examples, 'site_export.out')});
    } finally {
      await page.close();
    }
  });

  test('written into a chosen folder, each result as soon as it is done; Cancel keeps those',
       {skip: firefox && 'Firefox cannot write into a folder the user chooses: it keeps the zip'},
       async () => {
    const folder = mkdtempSync(join(context.scratch, 'to-folder-'));
    const inputs = ['1 small.pgn', '2 big.pgn', '3 small.pgn'].map((name) => join(folder, name));
    copyFileSync(join(examples, 'immortal_game.pgn'), inputs[0]);
    writeGames(inputs[1], 80 << 20);
    copyFileSync(join(examples, 'site_export.pgn'), inputs[2]);
    const page = await openPage(context.session, context.url);
    try {
      // The system's folder dialog, which a headless browser has not: it hands over a folder of
      // the browser's own storage, as the dialog hands over the one the user picks.
      await page.evaluate(() => {
        window.showDirectoryPicker = async () => {
          const root = await navigator.storage.getDirectory();
          return root.getDirectoryHandle('results', {create: true});
        };
      });
      // The results folder as it stands: {name: SHA-256 of its bytes}.
      const results = () => page.evaluate(async () => {
        const root = await navigator.storage.getDirectory();
        const folder = await root.getDirectoryHandle('results', {create: true});
        const found = {};
        for await (const [name, handle] of folder.entries()) {
          const bytes = await (await handle.getFile()).arrayBuffer();
          const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
          found[name] = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
        }
        return found;
      });
      const sha = (path) => execFileSync('sha256sum', [path]).toString().split(' ')[0];

      await (await page.$('#file')).uploadFile(...inputs);
      assert.equal(await isShown(page, '#folder-choice'), true);
      await page.click('#to-folder');
      await page.click('#start');
      await page.waitForFunction(() => document.getElementById('progress-text').textContent
          .startsWith('File 2 of 3') && window.kestrowTest.progress.length > 3, {polling: 10});
      assert.deepEqual(await results(), {'1 small.out.pgn': sha(join(examples, 'immortal_game.out'))},
                       'the first result is written while the second is made, and only that');
      await page.click('#cancel');
      assert.deepEqual(await runEnd(page), {status: null});
      assert.match(await message(page), /^Cancelled: nothing more was saved\. The 1 result already written/);
      await new Promise((resolve) => setTimeout(resolve, 1500));
      assert.deepEqual(Object.keys(await results()), ['1 small.out.pgn'], 'nothing half-made is left');

      rmSync(inputs[1]);
      await (await page.$('#file')).uploadFile(inputs[0], inputs[2]);
      await watchRun(page);
      assert.equal(await page.$eval('#to-folder', (e) => e.checked), true, 'the choice stays');
      await page.click('#start');
      assert.equal((await runEnd(page)).status, 0);
      assert.match(await message(page), /^Done: 2 files, .* written into results\.$/);
      assert.equal(await isShown(page, '#download'), false, 'nothing else to download');
      assert.deepEqual(await results(), {
        '1 small.out.pgn': sha(join(examples, 'immortal_game.out')),
        '3 small.out.pgn': sha(join(examples, 'site_export.out')),
      });
    } finally {
      await page.close();
    }
  });
});
