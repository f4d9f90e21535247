// The texts of the page's messages: what it says of a choice, a run, its end, a failure and a
// cancel. Pure: every value they need is handed in.
import {outputName, plural, size} from './rules.js';

/**
 * The files skipped as not PGN, named: the first few, and how many more.
 * @param {string[]} skipped
 */
function skippedText(skipped) {
  if (skipped.length === 0) return '';
  const named = skipped.slice(0, 3).join(', ');
  const more = skipped.length > 3 ? ` and ${skipped.length - 3} more` : '';
  return `Skipped, as their names do not end in .pgn: ${named}${more}.`;
}

/**
 * What the page says of a new choice: ready to run, or why not; and the files it skipped.
 * @param {{file: File}[]} list  the files taken
 * @param {string | null} folder  the folder they came from
 * @param {string | null} emptyFolder  the folder chosen or dropped in which no .pgn file was found
 * @param {string[]} [skipped]  the files skipped, as not PGN
 */
export function choiceText(list, folder, emptyFolder, skipped = []) {
  const total = list.reduce((sum, {file}) => sum + file.size, 0);
  const rest = skippedText(skipped);
  if (emptyFolder) return `No .pgn file was found in ${emptyFolder}.${rest ? ` ${rest}` : ''}`;
  if (list.length === 0) return rest;
  const what = list.length === 1 ? `${list[0].file.name}, ${size(total)}` :
    `${plural(list.length, 'file')}${folder ? ` from ${folder}` : ''}, ${size(total)} in all`;
  return `${what}: choose a layout and press Reformat.${rest ? ` ${rest}` : ''}`;
}

/**
 * @typedef {object} Failed  what the page knows of a run that failed
 * @property {number} status  the core's exit status; -1 when it could not start
 * @property {string} [error]  why it could not start
 * @property {number} [readFailedAt]  where reading the file failed (0: at once), or -1
 * @property {string} [saveError]  why the result could not be written
 * @property {number} [changedTo]  the size of a file that changed after it was chosen
 */

/**
 * What went wrong with a file, in words (the console program only has its exit status for it):
 * `short` for one file of several, `full` for a run of one.
 * @param {Failed} result
 * @param {string} name  the file's name, or its path in a set
 * @param {number} fileSize
 * @returns {{short: string, full: string}}
 */
export function failure(result, name, fileSize) {
  if (result.changedTo !== undefined) {
    const short = `${name} changed after it was chosen`;
    return {short, full: `${short}: it had ${size(fileSize)} then, and has ` +
        `${size(result.changedTo)} now. Nothing was saved; choose it again to reformat it as it is now.`};
  }
  if (result.readFailedAt === 0) {
    const short = `${name} could not be read`;
    return {short, full: `${short}. It may have been moved, changed or deleted since you chose ` +
        'it, or the browser may not be allowed to read it. Choose it again to retry.'};
  }
  if (result.readFailedAt > 0) {
    const short = `reading ${name} failed after ${size(result.readFailedAt)}`;
    return {short, full: `R${short.slice(1)} of ${size(fileSize)}: the file may have changed ` +
        'while it was read. Nothing was saved; choose it again to retry.'};
  }
  if (result.saveError) {
    return {short: `${name}: its result could not be written (${result.saveError})`,
      full: `The result could not be written to the file you chose: ${result.saveError}. ` +
          'Nothing was saved.'};
  }
  if (result.status === -1) {
    const full = `Kestrow could not start: ${result.error}`;
    return {short: full, full};
  }
  const short = `${name} could not be reformatted (exit status ${result.status})`;
  return {short, full: `${short}.`};
}

/**
 * Why the worker could not be started or could not load its files, in words.
 * @param {string | undefined} detail  what the browser said of it
 * @param {boolean} online
 */
export function workerFailure(detail, online) {
  if (!online) {
    return 'this browser is offline, and the page\'s files are not stored in it yet. Open the ' +
        'page once while online; after that it works without a network.';
  }
  return `the page could not load its worker (worker.js and Kestrow.js)${detail ? `: ${detail}` : ''}. ` +
      'Reload the page to try again; if this persists, the site is incomplete.';
}

/**
 * @typedef {object} Tally  what a run of one file or of a set made
 * @property {number} files  results made
 * @property {number} of  files run
 * @property {number} read  bytes read, of the files reformatted
 * @property {number} written  bytes written
 * @property {string[]} failed  the short failures of the files not reformatted
 */

/**
 * The end of a run that made something: into a download `into` of `blobSize` bytes (its name, for a
 * zip), or into the file or folder the user chose (`savedTo`).
 * @param {Tally} tally
 * @param {{zip?: string, savedTo?: string, folder?: string}} where
 */
export function doneText(tally, where) {
  const counted = tally.of === 1 ? '' : `${tally.failed.length > 0 ?
    `${tally.files} of ${tally.of} files` : plural(tally.files, 'file')}, `;
  const notDone = tally.failed.length > 0 ? ` Not reformatted: ${tally.failed.join('; ')}.` : '';
  const amounts = `${size(tally.read)} read, ${size(tally.written)} written`;
  if (where.savedTo) return `Done: ${counted}${amounts} to ${where.savedTo}.${notDone}`;
  if (where.folder) return `Done: ${counted}${amounts} into ${where.folder}.${notDone}`;
  if (where.zip) return `Done: ${counted}${amounts}, in ${where.zip}.${notDone}`;
  return `Done: ${counted}${amounts}.${notDone}`;
}

/**
 * The end of a set in which nothing was made, or that stopped: `stopped` is the failure that ended
 * it, and `kept` the results written into a folder before.
 * @param {string | null} stopped
 * @param {number} kept
 * @param {string[]} failed
 */
export function setFailedText(stopped, kept, failed) {
  if (!stopped) return `No file could be reformatted. Not reformatted: ${failed.join('; ')}.`;
  return kept > 0 ? `${stopped} The ${plural(kept, 'result')} written before stay there.` : stopped;
}

/**
 * What the page says when the user cancels: `kept` results already written into a folder stay.
 * @param {number} kept
 * @param {string} what  the file's name, or "the files"
 */
export function cancelText(kept, what) {
  const stays = kept > 0 ? ` The ${plural(kept, 'result')} already written into the folder stay ` +
    'there; the one under way was not kept.' : '';
  return `Cancelled: nothing ${stays ? 'more ' : ''}was saved.${stays} Press Reformat to run ` +
      `${what} again.`;
}

/**
 * Why a dropped set was not taken: a run is under way.
 * @param {string[]} names
 */
export function dropRefusedText(names) {
  const what = names.length === 1 ? `${names[0]} was` : `${plural(names.length, 'file')} were`;
  return `${what} not taken: a run is under way. Drop again once the run is over, or press ` +
      'Cancel first.';
}

/**
 * Why a result of `total` bytes is not offered to print or copy.
 * @param {number} total
 * @param {number} limit
 * @param {boolean} saved  whether it was saved to a file the user chose
 */
export function tooLongText(total, limit, saved) {
  return `At ${size(total)}, the result is too long to print or copy from this page, which does ` +
      `so up to ${size(limit)}. ` + (saved ?
    'Open the saved result in another program for that.' :
    'Download it, and print or copy it from another program.');
}

/**
 * What the page says once Copy has put `count` results, `bytes` in all, on the clipboard.
 * @param {number} count
 * @param {number} bytes
 */
export function copiedText(count, bytes) {
  if (count === 1) return `Copied the result, ${size(bytes)}, to the clipboard.`;
  return `Copied the ${count} results, ${size(bytes)}, to the clipboard, each under a line ` +
      '"==> NAME <==" that names its file.';
}

/**
 * The results renamed to keep them apart, said: "game.pgn (file 2) is game (2).out.pgn".
 * @param {string[]} names  the inputs as labels() names them
 * @param {string[]} paths  the inputs' paths
 * @param {string[]} results  the results' paths, as resultPaths() gives them
 */
export function renamedText(names, paths, results) {
  const renamed = results.flatMap((result, i) => result === outputName(paths[i]) ? [] :
    [`${names[i]} is ${result}`]);
  return renamed.length === 0 ? '' : ` Renamed to keep them apart: ${renamed.join('; ')}.`;
}
