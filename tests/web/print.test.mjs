// Printing and copying a result from the page. The printed PDF (the browser's own print to PDF,
// read back with poppler's pdftotext) holds the result and nothing else, in a monospace font, with
// every game beginning a page and every result of several files too, and long lines wrapped rather
// than cut off. A result too long to print or copy offers neither, and says why. Copy puts the
// result on the clipboard and says so. A picture of the first printed page goes into the build
// folder, for a person to look at.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';
import {buildDir, firefox, isShown, openPage, runEnd, site, takeDownload, top, useBrowser,
  writeGames} from './harness.mjs';

const examples = join(top, 'examples');
const cases = join(top, 'tests', 'e2e', 'cases');
// The line before each game, as the build wrote it into the page from the core's grammar.
const {kGameStart} = await import(pathToFileURL(join(site, 'core-texts.js')).href);

// Runs `files` through the page and resolves to the page and the result's text, as downloaded
// (the results one after the other, for several files).
async function runFiles(context, files) {
  const page = await openPage(context.session, context.url);
  await (await page.$('#file')).uploadFile(...files);
  await page.click('#start');
  assert.equal((await runEnd(page)).status, 0, await page.$eval('#message', (e) => e.textContent));
  const saved = await takeDownload(context.session, page);
  let text;
  if (files.length === 1) {
    text = saved.bytes.toString('latin1');
  } else {
    const folder = mkdtempSync(join(context.scratch, 'zip-'));
    writeFileSync(join(folder, 'r.zip'), saved.bytes);
    const names = execFileSync('unzip', ['-Z1', join(folder, 'r.zip')]).toString().trim().split('\n');
    text = names.sort().map((name) => execFileSync('unzip', ['-p', join(folder, 'r.zip'), name])
        .toString('latin1')).join('');
  }
  return {page, text: text.replace(/\r\n/g, '\n')};
}

const squeeze = (text) => text.replace(/\s+/g, '');

describe('printing and copying', () => {
  const context = useBrowser();

  // One file of several games, one of whose lines is over 500 characters long; and two files.
  const printed = [
    ['one file', () => {
      const file = join(context.scratch, 'games.pgn');
      writeFileSync(file, Buffer.concat(['site_export.pgn', 'two_games.pgn', 'tag_content_511.pgn']
          .map((name) => readFileSync(join(name.startsWith('site') ? examples : cases, name)))));
      return [file];
    }],
    ['two files', () => [join(examples, 'immortal_game.pgn'), join(examples, 'site_export.pgn')]],
  ];
  for (const [what, files] of printed) {
    test(`${what}: Print prints the result alone, monospace, each game and result on a new page`,
         async () => {
      const {page, text} = await runFiles(context, files());
      try {
        assert.equal(await isShown(page, '#print'), true);
        // The system's print dialog, which a headless browser has not: the click is recorded, and
        // the page is then printed to PDF as that dialog would.
        await page.evaluate(() => {
          window.printed = 0;
          window.print = () => window.printed++;
        });
        await page.click('#print');
        assert.equal(await page.evaluate(() => window.printed), 1, 'the browser\'s print is asked');
        const pdf = join(mkdtempSync(join(context.scratch, 'pdf-')), 'printed.pdf');
        await page.pdf({path: pdf, format: 'A4'});

        // -raw: the text in the order it was printed, which is the order of the lines.
        const pages = execFileSync('pdftotext', ['-raw', pdf, '-']).toString().split('\f')
            .map((p) => p.split('\n').filter((line) => line.trim() !== ''))
            .filter((lines) => lines.length > 0);
        const [printedText, resultText] = [squeeze(pages.flat().join('\n')), squeeze(text)];
        let at = 0;
        while (at < resultText.length && printedText[at] === resultText[at]) at++;
        assert.ok(at === resultText.length && printedText.length === at, 'the printed text ' +
                  `differs from the result at "${resultText.slice(Math.max(0, at - 40), at + 40)}": ` +
                  `"${printedText.slice(Math.max(0, at - 40), at + 40)}"`);
        // A game begins a page; only a result's banner may come before its first game.
        const banner = text.slice(0, text.indexOf(kGameStart)).split('\n').filter((l) => l.trim());
        const games = text.split('\n').filter((line) => line === kGameStart).length;
        assert.ok(games > 1, `the result's games are found by the line before each: ${kGameStart}`);
        let starts = 0;
        for (const lines of pages) {
          lines.forEach((line, i) => {
            if (line !== kGameStart) return;
            starts++;
            assert.ok(lines.slice(0, i).every((before) => banner.includes(before)),
                      `a game begins midway through a page: ${lines.slice(0, i + 2).join(' | ')}`);
          });
          if (lines[0] === banner[0]) continue;
          assert.ok(lines[0] === kGameStart || !lines.includes(kGameStart),
                    `a page with a game that does not begin it: ${lines[0]}`);
        }
        assert.equal(starts, games, 'every game is printed');
        const results = files().length;
        assert.equal(pages.filter((lines) => lines[0] === banner[0]).length, results,
                     'each result begins a page');
        const fonts = execFileSync('pdffonts', [pdf]).toString().split('\n').slice(2)
            .filter(Boolean).map((line) => line.split(/\s+/)[0]);
        assert.ok(fonts.length > 0 && fonts.every((name) => /mono|courier/i.test(name)),
                  `monospace fonts only: ${fonts}`);
        if (what === 'one file') {
          execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', pdf,
            join(buildDir, `web-print${firefox ? '-firefox' : ''}`)]);
        }
      } finally {
        await page.close();
      }
    });
  }

  test('Copy puts the result on the clipboard, and the page says so', async () => {
    if (!firefox) {
      await context.session.browser.defaultBrowserContext().overridePermissions(context.url,
          ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    }
    const {page, text} = await runFiles(context, [join(examples, 'site_export.pgn')]);
    try {
      assert.equal(await isShown(page, '#copy'), true);
      await page.click('#copy');
      await page.waitForFunction(() => /^Copied/.test(document.getElementById('message').textContent));
      assert.match(await page.$eval('#message', (e) => e.textContent),
                   /^Copied the result, [0-9.]+\skB, to the clipboard\.$/);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), text);
    } finally {
      await page.close();
    }
  });

  test('a result too long to print is neither printed nor copied, and the page says why',
       async () => {
    const file = join(context.scratch, 'long.pgn');
    writeGames(file, 2 << 20);  // its result is longer than 2 MB
    const page = await openPage(context.session, context.url);
    try {
      await (await page.$('#file')).uploadFile(file);
      await page.click('#start');
      assert.equal((await runEnd(page)).status, 0);
      assert.equal(await isShown(page, '#print'), false);
      assert.equal(await isShown(page, '#copy'), false);
      assert.equal(await isShown(page, '#text-note'), true);
      assert.match(await page.$eval('#text-note', (e) => e.textContent),
                   /too long to print or copy from this page, which does so up to 2\.0\sMB.*Download it/);
      assert.equal(await page.$eval('#print-view', (e) => e.childElementCount), 0,
                   'nothing is made ready to print');
    } finally {
      await page.close();
    }
  });
});
