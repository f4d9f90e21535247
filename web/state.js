// The page's state, and the one function that shows it: which controls can be used, the message,
// the progress, and the result with what it offers. Everything else changes the state through
// `update`, and never the page itself.
import {kGameStart} from './core-texts.js';
import {size, splitGames} from './rules.js';

/** @typedef {{file: File, path: string}} Chosen  a file chosen, with its path under the folder */

/**
 * @typedef {object} State
 * @property {Chosen[]} chosen  what the user chose
 * @property {string | null} folder  the one folder the files came from, if they did
 * @property {AbortController | null} run  the run under way: aborting it cancels it
 * @property {{done: number, total: number, text: string} | null} progress  of the run under way
 * @property {{text: string, error: boolean}} message  the status line
 * @property {boolean} memoryNote  whether to say that the browser holds a large result in memory
 * @property {{url: string, name: string, size: number} | null} download  the result to download
 * @property {{texts: string[], names: string[], bytes: number} | null} text  the results, and
 *   their names, to print and copy
 * @property {string} textNote  why they cannot be printed and copied, when they cannot
 * @property {string | null} preview  the first lines of the result, as text
 * @property {string | null} previewName  the name of the result they are of
 * @property {boolean} over  whether files are being dragged over the page
 * @property {boolean} update  whether a new version of the page is stored
 */

/**
 * Where the browser can write to a file or a folder the user chooses, and whether it lets the user
 * choose a folder to read.
 */
export const canSave = {file: 'showSaveFilePicker' in window, folder: 'showDirectoryPicker' in window,
  pickFolder: 'webkitdirectory' in document.getElementById('folder')};

/** @type {State} */
export const state = {chosen: [], folder: null, run: null, progress: null,
  message: {text: '', error: false}, memoryNote: false, download: null, text: null, textNote: '',
  preview: null, previewName: null, over: false, update: false};

/** The state without a result: a result belongs to the files and the layout it was made from. */
/** @type {Partial<State>} */
export const kNoResult = {download: null, text: null, textNote: '', preview: null, previewName: null};

/** @type {<T extends HTMLElement>(id: string) => T} */
const byId = (id) => /** @type {any} */ (document.getElementById(id));
/** @type {Record<string, HTMLInputElement>} */
const inputs = {file: byId('file'), folder: byId('folder'), stream: byId('stream'),
  toFolder: byId('to-folder')};
// The layout shapes a run too: it is locked with the inputs while one goes on.
const layouts = /** @type {NodeListOf<HTMLInputElement>} */ (
  document.querySelectorAll('input[name="layout"]'));
const start = /** @type {HTMLButtonElement} */ (byId('start'));
const progress = /** @type {HTMLProgressElement} */ (byId('progress'));
const download = /** @type {HTMLAnchorElement} */ (byId('download'));
const message = byId('message');
const preview = byId('preview');

/** @type {State['download']} */
let shownDownload = null;
/** @type {State['text']} */
let shownText = null;

/** @param {Partial<State>} changes */
export function update(changes) {
  Object.assign(state, changes);
  render();
}

/** @param {Record<string, boolean>} shown  element ids, and whether each is shown */
function show(shown) {
  for (const [id, isShown] of Object.entries(shown)) byId(id).hidden = !isShown;
}

function renderControls() {
  const running = Boolean(state.run);
  for (const input of [...Object.values(inputs), ...layouts]) input.disabled = running;
  start.disabled = running || state.chosen.length === 0;
  show({'cancel': running, 'save-choice': canSave.file && state.chosen.length < 2,
    'folder-choice': canSave.folder && state.chosen.length > 1, 'folder-pick': canSave.pickFolder});
  byId('drop').classList.toggle('over', state.over && !running);
}

function renderProgress() {
  const at = state.progress;
  show({'progress': Boolean(at), 'progress-label': Boolean(at), 'progress-text': Boolean(at),
    'memory-note': state.memoryNote, 'update': state.update});
  if (!at) return;
  progress.max = Math.max(at.total, 1);
  progress.value = at.done;
  byId('progress-text').textContent = at.text;
}

// The download link follows the state; a result's address is let go once it is off the page.
function renderDownload() {
  const offered = state.download;
  if (offered === shownDownload) return;
  if (shownDownload) URL.revokeObjectURL(shownDownload.url);
  shownDownload = offered;
  download.hidden = !offered;
  if (!offered) {
    download.removeAttribute('href');
    download.removeAttribute('download');
    return;
  }
  download.href = offered.url;
  download.download = offered.name;
  download.textContent = `Download ${offered.name} (${size(offered.size)})`;
}

// The printed view: each result on a new page, and each game of it on a new page; the lines before
// a result's first game (its banner) go on that game's page.
function renderPrintView() {
  if (state.text === shownText) return;
  shownText = state.text;
  byId('print-view').replaceChildren(...(shownText ? shownText.texts : []).map((text) => {
    const result = document.createElement('div');
    result.className = 'print-result';
    for (const game of splitGames(text, kGameStart)) {
      const pre = document.createElement('pre');
      pre.className = 'print-game';
      pre.textContent = game;
      result.append(pre);
    }
    return result;
  }));
}

function renderResult() {
  renderDownload();
  renderPrintView();
  const text = Boolean(state.text);
  show({'print': text, 'copy': text && Boolean(navigator.clipboard && navigator.clipboard.writeText),
    'text-note': Boolean(state.textNote), 'preview': state.preview !== null,
    'preview-title': state.preview !== null});
  byId('text-note').textContent = state.textNote;
  byId('preview-title').textContent = `The first lines of ${state.previewName}`;
  if (state.preview !== null && preview.textContent !== state.preview) {
    preview.textContent = state.preview;
  }
}

/** Shows the state. */
export function render() {
  renderControls();
  renderProgress();
  // Only a change is written: the status line speaks to screen readers at each.
  if (message.textContent !== state.message.text) message.textContent = state.message.text;
  message.classList.toggle('error', state.message.error);
  renderResult();
}

/** @param {string} id  the element to move the focus to, once the page shows the state */
export function focus(id) {
  byId(id).focus();
}

/**
 * Brings the run's feedback (the status line and the progress) into view, as little as it takes,
 * so that the buttons above it stay in view too.
 */
export function showFeedback() {
  byId('result').scrollIntoView({block: 'nearest'});
}
