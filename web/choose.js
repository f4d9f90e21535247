// How files come to the page: chosen in the file input, as a folder where the browser offers it,
// or dropped anywhere on the page (files, and folders with their subfolders). A new choice takes
// the result of the last run off the page, and keeps the .pgn files of what came.
import {isPgn, kLargeFile, takeChoice} from './rules.js';
import {canSave, kNoResult, state, update} from './state.js';
import {choiceText, dropRefusedText} from './texts.js';

const fileInput = /** @type {HTMLInputElement} */ (document.getElementById('file'));
const folderInput = /** @type {HTMLInputElement} */ (document.getElementById('folder'));

/** @typedef {import('./state.js').Chosen} Chosen */

/**
 * Takes a new choice: ready to run it, and nothing of an earlier run. One rule for every way files
 * come: a file whose name does not end in .pgn (in any case) is skipped, and the page names it.
 * The file input then names what was taken, so that its count and the page's agree.
 * @param {Chosen[]} list  the files, each path with the folders it was found in
 * @param {string | null} [from]  the folders taken, named when no .pgn file was found in them
 */
export function choose(list, from = null) {
  const {list: chosen, folder} = takeChoice(list.filter(({path}) => isPgn(path)));
  const skipped = list.filter(({path}) => !isPgn(path)).map(({path}) => path);
  const total = chosen.reduce((sum, {file}) => sum + file.size, 0);
  const files = new DataTransfer();
  for (const {file} of chosen) files.items.add(file);
  fileInput.files = files.files;
  folderInput.value = '';
  const emptyFolder = chosen.length === 0 ? from : null;
  update({...kNoResult, chosen, folder, progress: null, memoryNote: total >= kLargeFile,
    message: {text: choiceText(chosen, folder, emptyFolder, skipped), error: chosen.length === 0}});
}

/**
 * The files of what was dropped: the files as they are, and the .pgn files of the folders, in
 * their subfolders too, each with its path from the dropped folder.
 * @param {FileSystemEntry[]} entries
 * @returns {Promise<Chosen[]>}
 */
async function droppedFiles(entries) {
  /** @type {Chosen[]} */
  const found = [];
  const visit = async (/** @type {FileSystemEntry} */ entry) => {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) =>
        /** @type {FileSystemFileEntry} */ (entry).file(resolve, reject));
      found.push({file, path: entry.fullPath.replace(/^\//, '')});
      return;
    }
    const reader = /** @type {FileSystemDirectoryEntry} */ (entry).createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) break;
      for (const child of batch) {
        await visit(child);
      }
    }
  };
  for (const entry of entries) await visit(entry);
  return found;
}

/**
 * A drop: refused during a run, with a word why; folders read for their .pgn files; files taken
 * as they are, and named by the file input.
 * @param {DataTransfer} data
 */
function dropped(data) {
  const files = data.files;
  if (files.length === 0) return;
  if (state.run) {
    update({message: {text: dropRefusedText([...files].map((file) => file.name)), error: true}});
    return;
  }
  // A folder's entry can only be had while the drop is handled.
  const entries = [...data.items].map((item) =>
    (item.kind === 'file' && item.webkitGetAsEntry) ? item.webkitGetAsEntry() : null);
  if (entries.some((entry) => entry && entry.isDirectory)) {
    const folders = entries.filter((entry) => entry && entry.isDirectory).map((entry) => entry.name);
    droppedFiles(entries.filter(Boolean)).then((list) => choose(list, folders.join(', ')), (error) => {
      update({message: {text: `The dropped folder could not be read: ${error.message}`, error: true}});
    });
    return;
  }
  choose([...files].map((file) => ({file, path: file.name})));
}

/** Takes the files of the file input. */
function filesChosen() {
  choose([...fileInput.files].map((file) => ({file, path: file.name})));
}

/** Takes a folder of the folder input: its .pgn files, in its subfolders too. */
function folderChosen() {
  const all = [...folderInput.files];
  const name = all.length > 0 && all[0].webkitRelativePath ?
    all[0].webkitRelativePath.split('/')[0] : 'the folder';
  choose(all.map((file) => ({file, path: file.webkitRelativePath || file.name})), name);
}

/**
 * Takes up a choice that the browser put back into the inputs when it restored the form after a
 * reload (Firefox does), so that the page is ready to run what the inputs name.
 */
export function takeRestored() {
  if (fileInput.files.length > 0) filesChosen();
  else if (canSave.pickFolder && folderInput.files.length > 0) folderChosen();
}

/**
 * Makes every choice in `input`'s dialog a new one: the browser tells of a choice only when it
 * differs from the one before, and a file chosen again after it changed is the same choice to it,
 * though the page's copy of the file can no longer be read. A dialog closed without a choice puts
 * back the files that were chosen, so that the input still names them.
 * @param {HTMLInputElement} input
 */
function chooseAnew(input) {
  /** @type {File[]} */
  let before = [];
  input.addEventListener('click', () => {
    before = [...input.files];
    input.value = '';
  });
  input.addEventListener('cancel', () => {
    const files = new DataTransfer();
    for (const file of before) files.items.add(file);
    input.files = files.files;
  });
}

/** Takes files from the inputs and from drops. */
export function listenForFiles() {
  chooseAnew(fileInput);
  chooseAnew(folderInput);
  fileInput.addEventListener('change', filesChosen);
  if (canSave.pickFolder) folderInput.addEventListener('change', folderChosen);
  // Files may be dropped anywhere on the page, not only on the zone that invites them, so that
  // the browser never opens one in the page's place.
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = state.run ? 'none' : 'copy';
    if (!state.over) update({over: true});
  });
  document.addEventListener('dragleave', (event) => {
    if (!event.relatedTarget) update({over: false});
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    update({over: false});
    dropped(event.dataTransfer);
  });
}
