// The page as a new user meets it: a file chosen again after it changed is read anew; a form that
// the browser restores after a reload never leaves a button that does nothing; Copy of several
// results names each one; and nothing that shapes a run can be changed while it goes on.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {appendFileSync, copyFileSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {firefox, isShown, openPage, runEnd, top, useBrowser, watchRun, writeGames}
  from './harness.mjs';

const examples = join(top, 'examples');
const message = (page) => page.$eval('#message', (e) => e.textContent);

// Chooses `files` as a person does: a click on the input, then the browser's dialog.
async function chooseInDialog(page, files) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#file')]);
  await chooser.accept(files);
}

// Presses Reformat and waits for the end of the run.
async function run(page) {
  await watchRun(page);
  await page.click('#start');
  return runEnd(page);
}

describe('the page as a new user meets it', () => {
  const context = useBrowser();

  test('a file chosen again after it changed is read anew, and the retry works',
       {skip: firefox && 'the file dialog cannot be driven in Firefox here'}, async () => {
    const file = join(context.scratch, 'edited.pgn');
    copyFileSync(join(examples, 'immortal_game.pgn'), file);
    const page = await openPage(context.session, context.url);
    try {
      await chooseInDialog(page, [file]);
      assert.equal((await run(page)).status, 0);
      // Another program adds a game to the file; the page's copy of it is stale now.
      appendFileSync(file, readFileSync(join(examples, 'immortal_game.pgn')));
      assert.equal((await run(page)).status, 1);
      assert.match(await message(page), /^edited\.pgn could not be read\..*Choose it again to retry/);
      await chooseInDialog(page, [file]);
      assert.equal((await run(page)).status, 0, await message(page));
      assert.match(await message(page), /^Done: 834\sbytes read/);
    } finally {
      await page.close();
    }
  });

  // Whatever the browser restores, Reformat is either ready for the files the input names, or
  // cannot be pressed: never a button that does nothing.
  async function expectReadyOrEmpty(page, what) {
    const chosen = await page.$eval('#file', (e) => e.files.length);
    const disabled = await page.$eval('#start', (e) => e.disabled);
    assert.equal(disabled, chosen === 0, `${what}: Reformat is ready exactly when a file is named`);
    if (chosen === 0) return;
    assert.match(await message(page), /^immortal_game\.pgn, .*press Reformat\.$/, what);
    assert.equal((await run(page)).status, 0, `${what}: ${await message(page)}`);
    assert.equal(await isShown(page, '#download'), true, what);
  }

  test('after a reload, and after a reload during a run, Reformat works or cannot be pressed',
       async () => {
    const big = join(context.scratch, 'reload-big.pgn');
    writeGames(big, 60 << 20);
    const page = await openPage(context.session, context.url);
    try {
      await (await page.$('#file')).uploadFile(join(examples, 'immortal_game.pgn'));
      await page.reload();
      await expectReadyOrEmpty(page, 'a reload');
      await (await page.$('#file')).uploadFile(big);
      await watchRun(page);
      await page.click('#start');
      await page.waitForFunction(() => window.kestrowTest.progress.length > 0, {polling: 10});
      await page.reload();
      const restored = await page.$eval('#file', (e) => [...e.files].map((f) => f.name));
      if (restored.length > 0) {
        assert.deepEqual(restored, ['reload-big.pgn']);
        assert.equal(await page.$eval('#start', (e) => e.disabled), false, 'Reformat is ready');
        assert.match(await message(page), /^reload-big\.pgn, .*press Reformat\.$/);
      } else {
        assert.equal(await page.$eval('#start', (e) => e.disabled), true, 'nothing to run');
      }
      assert.equal(await page.$eval('#file', (e) => e.disabled), false, 'a file can be chosen');
    } finally {
      await page.close();
    }
  });

  test('Copy of several results puts each on lines of its own, under a line naming its file',
       async () => {
    if (!firefox) {
      await context.session.browser.defaultBrowserContext().overridePermissions(context.url,
          ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    }
    const page = await openPage(context.session, context.url);
    try {
      await (await page.$('#file')).uploadFile(join(examples, 'immortal_game.pgn'),
                                               join(examples, 'site_export.pgn'));
      assert.equal((await run(page)).status, 0);
      await page.click('#copy');
      await page.waitForFunction(() => /^Copied/.test(document.getElementById('message').textContent));
      assert.match(await message(page), /^Copied the 2 results, .* names its file\.$/);
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      const banner = /^\[Kestrow PGN reformatter/;
      const lines = copied.split('\n');
      const heads = lines.flatMap((line, i) => /^==> /.test(line) ? [[line, lines[i + 1]]] : []);
      assert.deepEqual(heads.map(([head]) => head),
                       ['==> immortal_game.out.pgn <==', '==> site_export.out.pgn <==']);
      assert.ok(heads.every(([, next]) => banner.test(next)), 'each result begins under its name');
      assert.equal(lines.filter((line) => /.\[Kestrow PGN/.test(line)).length, 0,
                   'no banner runs on from a line before it');
    } finally {
      await page.close();
    }
  });

  test('nothing that shapes a run can be changed while it goes on, the layout included',
       async () => {
    const big = join(context.scratch, 'locked.pgn');
    writeGames(big, 150 << 20);
    const page = await openPage(context.session, context.url);
    try {
      await (await page.$('#file')).uploadFile(big);
      await page.click('input[name=layout][value=one]');
      // The inputs that can be used, and whether the run is still on, seen at one moment.
      const locked = () => page.evaluate(() => ({running: !document.getElementById('cancel').hidden,
        free: [...document.querySelectorAll('#file, #folder, #stream, #to-folder, input[name=layout]')]
            .filter((e) => !e.disabled).map((e) => e.id || e.value)}));
      await watchRun(page);
      await page.click('#start');
      await page.waitForFunction(() => window.kestrowTest.progress.length > 0, {polling: 10});
      assert.deepEqual(await locked(), {running: true, free: []},
                       'every input that shapes the run is locked');
      // A click on the other layout during the run changes nothing.
      const clicked = await page.evaluate(() => {
        const running = !document.getElementById('cancel').hidden;
        document.querySelector('input[name=layout][value=two]').click();
        return {running, one: document.querySelector('input[name=layout][value=one]').checked};
      });
      if (clicked.running) assert.equal(clicked.one, true, 'the layout stays the run\'s');
      assert.equal((await runEnd(page)).status, 0);
      assert.equal((await locked()).free.length, 6, 'all free again once it is over');
    } finally {
      await page.close();
    }
  });

  test('a file whose name does not end in .pgn is skipped and named, however it comes', async () => {
    const picture = join(context.scratch, 'picture.png');
    writeFileSync(picture, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 1, 2, 3]));
    const page = await openPage(context.session, context.url);
    try {
      const input = await page.$('#file');
      await input.uploadFile(join(examples, 'immortal_game.pgn'), picture);
      assert.match(await message(page), /^immortal_game\.pgn, .*Reformat\. Skipped, as their names do not end in \.pgn: picture\.png\.$/);
      assert.equal(await page.$eval('#file', (e) => e.files.length), 1, 'the input names what was taken');
      assert.equal((await run(page)).status, 0);
      await input.uploadFile(picture);
      assert.equal(await page.$eval('#start', (e) => e.disabled), true, 'nothing to run');
      assert.match(await message(page), /^Skipped, as their names do not end in \.pgn: picture\.png\.$/);
    } finally {
      await page.close();
    }
  });

  test('at 1280×800, the status and the progress are in view once a run starts', async () => {
    const big = join(context.scratch, 'in-view.pgn');
    writeGames(big, 100 << 20);
    const page = await openPage(context.session, context.url);
    try {
      await page.setViewport({width: 1280, height: 800});
      await (await page.$('#file')).uploadFile(big);
      await watchRun(page);
      await page.click('#start');
      await page.waitForFunction(() => window.kestrowTest.progress.length > 0, {polling: 10});
      const outOfView = await page.evaluate(() => ['cancel', 'message', 'progress'].filter((id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return box.height === 0 || box.top < 0 || box.bottom > window.innerHeight;
      }));
      assert.deepEqual(outOfView, [], 'Cancel, the status line and the bar can all be seen');
      await runEnd(page);
    } finally {
      await page.close();
    }
  });

  test('with several files, the preview and the messages say which file they mean', async () => {
    const games = ['x', 'y'].map((folder) => {
      mkdirSync(join(context.scratch, folder), {recursive: true});
      const file = join(context.scratch, folder, 'game.pgn');
      copyFileSync(join(examples, folder === 'x' ? 'immortal_game.pgn' : 'site_export.pgn'), file);
      return file;
    });
    const page = await openPage(context.session, context.url);
    try {
      await (await page.$('#file')).uploadFile(...games);
      assert.equal((await run(page)).status, 0);
      assert.match(await message(page),
                   / Renamed to keep them apart: game\.pgn \(file 2\) is game \(2\)\.out\.pgn\.$/);
      assert.equal(await page.$eval('#preview-title', (e) => e.textContent),
                   'The first lines of game.out.pgn');
    } finally {
      await page.close();
    }
  });

  test('a tab closed during a run saved to a file leaves no staging file behind',
       {skip: firefox && 'Firefox cannot write to a file the user chooses: it has no staging file'},
       async () => {
    const big = join(context.scratch, 'closed.pgn');
    writeGames(big, 150 << 20);
    const page = await openPage(context.session, context.url);
    // What the browser's storage for the site holds, seen from a document of the site that is not
    // the page (which would tidy it as it opens).
    const stored = async (other) => other.evaluate(async () => {
      const names = [];
      for await (const name of (await navigator.storage.getDirectory()).keys()) names.push(name);
      return names.filter((name) => name.startsWith('kestrow-staging-'));
    });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.evaluate(() => {
      window.showSaveFilePicker = async () =>
        (await navigator.storage.getDirectory()).getFileHandle('closed.out.pgn', {create: true});
    });
    await (await page.$('#file')).uploadFile(big);
    await page.click('#stream');
    await watchRun(page);
    await page.click('#start');
    await page.waitForFunction(() => window.kestrowTest.progress.length > 2, {polling: 10});
    const other = await context.session.browser.newPage();
    try {
      await other.goto(`${context.url}manifest.webmanifest`);
      assert.equal((await stored(other)).length, 1, 'the run has its staging file');
      await page.close();
      for (let tries = 0; tries < 150 && (await stored(other)).length > 0; tries++) {
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
      assert.deepEqual(await stored(other), [], 'the staging file is gone');
    } finally {
      await other.close();
    }
  });

  test('the app has an id, a plain icon, and a maskable one drawn inside the safe circle',
       async () => {
    const page = await openPage(context.session, context.url);
    try {
      const found = await page.evaluate(async () => {
        const manifest = await (await fetch('manifest.webmanifest')).json();
        const purposes = (icon) => (icon.purpose || 'any').split(' ');
        const maskable = manifest.icons.filter((icon) => purposes(icon).includes('maskable'));
        // Of each maskable icon, the pixels outside the circle that a mask keeps (80% of the
        // icon's width, and a pixel for smoothing) that differ from its background.
        const outside = await Promise.all(maskable.map(async (icon) => {
          const image = await createImageBitmap(await (await fetch(icon.src)).blob());
          const canvas = new OffscreenCanvas(image.width, image.height);
          const context = canvas.getContext('2d');
          context.drawImage(image, 0, 0);
          const {data} = context.getImageData(0, 0, image.width, image.height);
          const centre = image.width / 2;
          const radius = 0.4 * image.width - 1;
          let count = 0;
          for (let y = 0; y < image.height; y++) {
            for (let x = 0; x < image.width; x++) {
              if (Math.hypot(x + 0.5 - centre, y + 0.5 - centre) <= radius) continue;
              const at = 4 * (y * image.width + x);
              const differs = [0x1f, 0x5f, 0xa8].some((c, i) => Math.abs(data[at + i] - c) > 8);
              count += differs ? 1 : 0;
            }
          }
          return count;
        }));
        return {id: manifest.id, any: manifest.icons.filter((icon) => purposes(icon).includes('any'))
            .length, both: manifest.icons.filter((icon) => purposes(icon).length > 1).length,
        maskable: maskable.length, outside};
      });
      assert.equal(found.id, './', 'the manifest names the app');
      assert.ok(found.any > 0, 'a plain icon');
      assert.equal(found.both, 0, 'no icon is both plain and maskable');
      assert.ok(found.maskable > 0, 'a maskable icon');
      assert.deepEqual(found.outside, found.outside.map(() => 0),
                       'nothing of the drawing lies outside the circle that a mask keeps');
    } finally {
      await page.close();
    }
  });

  test('a file that grew after it was chosen is not reformatted without a word', async () => {
    const file = join(context.scratch, 'grown.pgn');
    copyFileSync(join(examples, 'immortal_game.pgn'), file);
    const page = await openPage(context.session, context.url);
    try {
      await (await page.$('#file')).uploadFile(file);
      appendFileSync(file, '\n[Event "Another"]\n');
      const {status} = await run(page);
      // Chromium refuses to read a file that changed; Firefox reads it at its size when chosen,
      // and the page sees that it changed. Either way the page says so, and saves nothing.
      assert.equal(status, 1);
      assert.match(await message(page), firefox ?
        /^grown\.pgn changed after it was chosen: it had 417\sbytes then, and has 436\sbytes now\. Nothing was saved; choose it again/ :
        /^grown\.pgn could not be read\. It may have been moved, changed/);
      assert.equal(await isShown(page, '#download'), false, 'nothing is offered');
    } finally {
      await page.close();
    }
  });
});
