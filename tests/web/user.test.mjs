// The page as a new user meets it: a file chosen again after it changed is read anew; a form that
// the browser restores after a reload never leaves a button that does nothing; Copy of several
// results names each one; and nothing that shapes a run can be changed while it goes on.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {appendFileSync, copyFileSync, readFileSync} from 'node:fs';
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
});
