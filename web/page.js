// The page: takes the files the user picks or drops (several at once, or a folder where the
// browser offers it), runs Kestrow on each in a worker, shows the progress, and offers the result:
// for one file, a download named after it, or, where the browser lets a page write to a file the
// user chooses, that file; for several, one zip of the results, or, where the browser lets a page
// write into a folder the user chooses, each result written there as soon as it is done. A result
// of reasonable size can then be printed, every game on a page of its own, and copied.
// This module wires the page's controls to the rest: choose.js takes the files, runs.js runs them,
// state.js shows what the page is doing, updates.js watches for a new version.
import {listenForFiles, takeRestored} from './choose.js';
import {fileOutput, handOverStaging, removeStaleStaging} from './outputs.js';
import {copyText, outputName} from './rules.js';
import {announce, runOne, runSet} from './runs.js';
import {canSave, focus, kNoResult, render, state, update} from './state.js';
import {cancelText, choiceText, copiedText} from './texts.js';
import {watchForUpdates} from './updates.js';

const form = /** @type {HTMLFormElement} */ (document.getElementById('form'));
/** @type {(id: string) => HTMLInputElement} */
const input = (id) => /** @type {HTMLInputElement} */ (document.getElementById(id));

/**
 * The pickers of where to save, which only some browsers have (and TypeScript's DOM has not).
 * @type {{showSaveFilePicker: (options: object) => Promise<FileSystemFileHandle>,
 *   showDirectoryPicker: (options: object) => Promise<FileSystemDirectoryHandle>}}
 */
const pickers = /** @type {any} */ (window);

/** @param {string} text */
const sayError = (text) => update({message: {text, error: true}});

// Cancel ends the run at once: the worker is stopped, a chosen file is left as it was, and
// nothing half-done is offered. In a folder, the results already written stay.
function cancelled(/** @type {import('./runs.js').RunContext} */ run) {
  const what = state.chosen.length === 1 ? state.chosen[0].file.name : 'the files';
  update({run: null, progress: null, message: {text: cancelText(run.kept, what), error: false}});
  announce(null);
  focus('start');
}

/**
 * The file the user chooses to save one result into, open for writing; null when the user closed
 * the dialog.
 * @param {File} file
 * @param {AbortSignal} signal
 */
async function chooseFile(file, signal) {
  const handle = await pickers.showSaveFilePicker({
    suggestedName: outputName(file.name),
    types: [{description: 'PGN file', accept: {'application/x-chess-pgn': ['.pgn']}}],
  });
  const writable = await handle.createWritable();
  const output = fileOutput(async () => writable, handle.name, signal);
  output.open();  // the chosen file is open already: Cancel must let go of it
  return output;
}

/**
 * Runs the chosen files, into where the user chose to save them, if the user chose to.
 * @param {import('./runs.js').RunContext} run
 */
async function runChosen(run) {
  const list = state.chosen;
  const twoLines = /** @type {RadioNodeList} */ (form.elements.namedItem('layout')).value === 'two';
  if (list.length > 1) {
    const folder = input('to-folder').checked && canSave.folder ?
      await pickers.showDirectoryPicker({id: 'kestrow-results', mode: 'readwrite'}) : null;
    return () => runSet(list, twoLines, folder, state.folder, run);
  }
  const output = input('stream').checked && canSave.file ?
    await chooseFile(list[0].file, run.signal) : null;
  return () => runOne(list[0].file, twoLines, output, run);
}

form.addEventListener('submit', async (event) => {
  event.preventDefault();
  if (state.chosen.length === 0 || state.run) return;
  const controller = new AbortController();
  const run = {signal: controller.signal, kept: 0};
  let go;
  try {
    go = await runChosen(run);
  } catch (error) {
    if (error.name === 'AbortError') return;  // the user closed the dialog
    const what = state.chosen.length > 1 ? 'folder' : 'file';
    sayError(`The ${what} could not be opened for writing: ${error.message}`);
    return;
  }
  controller.signal.addEventListener('abort', () => cancelled(run), {once: true});
  update({run: controller});
  go().catch((error) => {
    if (!controller.signal.aborted) throw error;
  });
});

document.getElementById('cancel').addEventListener('click', () => {
  if (state.run) state.run.abort();
});

// A page closed or reloaded during a run cancels it, and hands its staging file over to the
// service worker to be removed; without one, it goes when the page is next opened.
window.addEventListener('pagehide', () => {
  if (!state.run) return;
  state.run.abort();
  handOverStaging();
});

// A new layout takes an earlier result off the page: it was made in the other.
for (const choice of form.querySelectorAll('input[name="layout"]')) {
  choice.addEventListener('change', () => {
    if (!state.run && state.preview !== null) {
      update({...kNoResult, progress: null,
        message: {text: choiceText(state.chosen, state.folder, null), error: false}});
    }
  });
}

// Print prints the result alone, from the print view (see the print rules of style.css).
document.getElementById('print').addEventListener('click', () => window.print());

document.getElementById('copy').addEventListener('click', async () => {
  const text = state.text;
  try {
    await navigator.clipboard.writeText(copyText(text.texts, text.names));
    if (text !== state.text) return;
    update({message: {text: copiedText(text.texts.length, text.bytes), error: false}});
  } catch (error) {
    sayError(`The result could not be copied: ${error.message}`);
  }
});

document.getElementById('reload').addEventListener('click', () => location.reload());
document.documentElement.dataset.running = '';  // for disk.js: the page's modules run
listenForFiles();
render();
takeRestored();
if (canSave.file) removeStaleStaging();
watchForUpdates();
