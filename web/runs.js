// A run of the chosen files: one file into a download or a file the user chose, or several into
// one zip or a folder the user chose. Each shows its progress and its end through the page's
// state, and announces them as events on the document, for whatever watches the page:
// 'kestrow-progress' ({done, total}, over the whole set) and 'kestrow-done' ({status}; null when
// the user cancelled, and for several files 0 when at least one was reformatted). The run's
// signal cancels it: its awaits then reject, and the page shows the cancel (page.js).
import * as message from './protocol.js';
import {folderOutput} from './outputs.js';
import {canOfferText, firstLines, kLargeFile, kTextLimit, labels, outputName, plural, resultPaths,
  size, toText} from './rules.js';
import {focus, kNoResult, showFeedback, update} from './state.js';
import {doneText, failure, renamedText, setFailedText, tooLongText} from './texts.js';
import {work} from './worker-client.js';

/**
 * @typedef {object} RunContext
 * @property {AbortSignal} signal  cancels the run
 * @property {number} kept  results written into a chosen folder so far (they stay on a cancel)
 */

/** @typedef {import('./protocol.js').Done} Done */
/** @typedef {import('./outputs.js').Output} Output */

/** @param {number | null} status */
export function announce(status) {
  document.dispatchEvent(new CustomEvent('kestrow-done', {detail: {status}}));
}

/**
 * @param {number} total
 * @param {string} text
 * @param {boolean} memoryNote
 */
function begin(total, text, memoryNote) {
  update({...kNoResult, progress: {done: 0, total, text: ''}, message: {text, error: false},
    memoryNote});
  focus('cancel');
  showFeedback();
}

// The bar and its text follow the run; only the start and the end are announced.
function step(/** @type {number} */ done, /** @type {number} */ total, /** @type {string} */ text) {
  update({progress: {done, total, text}});
  document.dispatchEvent(new CustomEvent('kestrow-progress', {detail: {done, total}}));
}

/**
 * The end of a run: the controls work again, and the page says `text`.
 * @param {number} status
 * @param {string} text
 * @param {boolean} error
 */
function end(status, text, error) {
  update({run: null, progress: null, message: {text, error}});
  announce(status);
}

/**
 * Print and Copy for the results `kept`, named `names`, `total` bytes in all, when they are not
 * too long; else a sentence why not.
 * @param {(Uint8Array | null)[]} kept
 * @param {string[]} names
 * @param {number} total
 * @param {boolean} saved
 */
function offerText(kept, names, total, saved) {
  if (canOfferText(kept, total)) return {text: {texts: kept.map(toText), names, bytes: total}};
  return {textNote: tooLongText(total, kTextLimit, saved)};
}

/**
 * Saves a result into its chosen file, if it has one; resolves to the result, failed when it could
 * not be saved.
 * @param {Done} result
 * @param {Output | null} output
 * @param {AbortSignal} signal
 * @returns {Promise<Done>}
 */
async function save(result, output, signal) {
  if (!output) return result;
  if (result.status !== 0) {
    output.abort();
    return result;
  }
  try {
    const written = result.staged !== undefined ? await output.copy(result.staged) :
      await output.close();
    return {...result, written};
  } catch (error) {
    signal.throwIfAborted();
    output.abort();
    return {...result, status: 1, saveError: error.message || String(error)};
  }
}

/** The most of a file that the page reads to see whether it changed after it was chosen. */
const kProbeSize = 8 * 1024 * 1024;

/**
 * Sends the worker the run of `file`, unless the file changed after it was chosen. Firefox hands a
 * page a file at its size when chosen, and reads one whole as it is now: so the page reads a small
 * one whole, and compares. (Chromium refuses to read a file that changed: the worker says so.)
 * @param {File} file
 * @param {import('./protocol.js').Run} request
 * @param {import('./worker-client.js').Listeners} listeners
 * @returns {Promise<Done>}
 */
async function workOn(file, request, listeners) {
  if (file.size <= kProbeSize) {
    const now = await file.arrayBuffer().then((bytes) => bytes.byteLength, () => file.size);
    listeners.signal.throwIfAborted();
    if (now !== file.size) return message.failed(1, {changedTo: now});
  }
  return /** @type {Promise<Done>} */ (work(request, listeners));
}

/**
 * Runs one file, into a download, or into `output` when the user chose a file for it.
 * @param {File} file
 * @param {boolean} twoLines
 * @param {Output | null} output
 * @param {RunContext} run
 */
export async function runOne(file, twoLines, output, run) {
  begin(file.size, `Reformatting ${file.name}…`, !output && file.size >= kLargeFile);
  const target = output ? {kind: 'file', stage: output.stage} : {kind: 'blob'};
  const answer = await workOn(file, message.run(file, twoLines,
      /** @type {import('./protocol.js').Target} */ (target), kTextLimit), {signal: run.signal,
    onProgress: (m) => step(m.done, m.total, `${size(m.done)} of ${size(m.total)} read.`),
    onChunk: (bytes) => output.write(bytes)});
  if (answer.status === 0 && output) update({message: {text: `Saving to ${output.name}…`, error: false}});
  const result = await save(answer, output, run.signal);
  if (result.status !== 0) {
    end(result.status, failure(result, file.name, file.size).full, true);
    focus('start');
    return;
  }
  /** @type {import('./texts.js').Tally} */
  const tally = {files: 1, of: 1, read: file.size, written: result.written, failed: []};
  const download = output ? null :
    {url: URL.createObjectURL(result.blob), name: outputName(file.name), size: result.blob.size};
  update({download, preview: firstLines(toText(result.preview)), previewName: outputName(file.name),
    ...offerText([result.text], [outputName(file.name)], result.written, Boolean(output))});
  end(0, doneText(tally, output ? {savedTo: output.name} : {}), false);
  focus(output ? 'preview' : 'download');
}

/**
 * @typedef {object} SetTally  what a set made so far
 * @property {number} files
 * @property {number} of
 * @property {number} read
 * @property {number} written
 * @property {string[]} failed
 * @property {(Uint8Array | null)[]} kept  the results, for Print and Copy
 * @property {string[]} names  their names
 * @property {number} keptBytes
 * @property {string | null} preview  the first result's first lines
 * @property {string | null} previewName  its name
 * @property {string | null} stopped  a failure that ends the whole set: the worker, or the folder
 */

/**
 * Runs the `i`th file of a set: into the zip, or into the chosen `folder`.
 * @param {{list: import('./state.js').Chosen[], paths: string[], names: string[], twoLines: boolean,
 *   folder: FileSystemDirectoryHandle | null, total: number}} set
 * @param {number} i
 * @param {number} before  bytes of the files before it
 * @param {SetTally} tally
 * @param {RunContext} run
 */
async function runSetFile(set, i, before, tally, run) {
  const {file} = set.list[i];
  const name = set.names[i];
  const show = (/** @type {number} */ done) => step(before + done, set.total, `File ${i + 1} of ` +
      `${set.list.length}, ${name}: ${size(before + done)} of ${size(set.total)} read in all.`);
  show(0);
  const output = set.folder ? folderOutput(set.folder, set.paths[i], run.signal) : null;
  /** @type {import('./protocol.js').Target} */
  const target = output ? {kind: 'file', stage: output.stage} : {kind: 'zip', path: set.paths[i]};
  const keep = Math.max(0, kTextLimit - tally.keptBytes);
  const answer = await workOn(file, message.run(file, set.twoLines, target, keep), {
    signal: run.signal, onProgress: (m) => show(m.done), onChunk: (bytes) => output.write(bytes)});
  const result = await save(answer, output, run.signal);
  if (result.status === -1) {
    tally.stopped = failure(result, file.name, file.size).full;
  } else if (result.status !== 0) {
    tally.failed.push(failure(result, name, file.size).short);
  } else {
    run.kept += output ? 1 : 0;
    Object.assign(tally, {files: tally.files + 1, read: tally.read + file.size,
      written: tally.written + result.written, preview: tally.preview ?? toText(result.preview),
      previewName: tally.previewName ?? set.paths[i],
      keptBytes: tally.keptBytes + (result.text ? result.text.length : kTextLimit + 1)});
    tally.kept.push(result.text);
    tally.names.push(set.paths[i]);
  }
}

/**
 * Runs several files, one after the other, into one zip named after `folderName` (`folder` null)
 * or into the chosen `folder`.
 * @param {import('./state.js').Chosen[]} list
 * @param {boolean} twoLines
 * @param {FileSystemDirectoryHandle | null} folder
 * @param {string | null} folderName  the folder the files came from
 * @param {RunContext} run
 */
export async function runSet(list, twoLines, folder, folderName, run) {
  const inputs = list.map(({path}) => path);
  const set = {list, twoLines, folder, paths: resultPaths(inputs), names: labels(inputs),
    total: list.reduce((sum, {file}) => sum + file.size, 0)};
  begin(set.total, `Reformatting ${plural(list.length, 'file')}…`,
      !folder && set.total >= kLargeFile);
  /** @type {SetTally} */
  const tally = {files: 0, of: list.length, read: 0, written: 0, failed: [], kept: [], names: [], keptBytes: 0,
    preview: null, previewName: null, stopped: null};
  for (let i = 0, before = 0; i < list.length && !tally.stopped; before += list[i++].file.size) {
    await runSetFile(set, i, before, tally, run);
  }
  const zipName = `${folderName || 'kestrow'}.out.zip`;
  let zip = null;
  if (!folder && !tally.stopped && tally.files > 0) {
    zip = /** @type {import('./protocol.js').Zipped} */ (await work(message.zipEnd(),
        {signal: run.signal})).blob;
    if (!zip) tally.stopped = 'The zip could not be made.';
  }
  if (tally.stopped || tally.files === 0) {
    end(1, setFailedText(tally.stopped, folder ? tally.files : 0, tally.failed), true);
    focus('start');
    return;
  }
  update({download: zip && {url: URL.createObjectURL(zip), name: zipName, size: zip.size},
    preview: firstLines(tally.preview), previewName: tally.previewName, ...offerText(tally.kept, tally.names, tally.written,
      Boolean(folder))});
  end(0, doneText(tally, folder ? {folder: folder.name} : {zip: zipName}) +
      renamedText(set.names, inputs, set.paths), tally.failed.length > 0);
  focus(folder ? 'preview' : 'download');
}
