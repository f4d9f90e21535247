// The page: takes the files the user picks or drops (several at once, or a folder where the
// browser offers it), runs Kestrow on each in a worker, shows the progress, and offers the result:
// for one file, a download named after it, or, where the browser lets a page write to a file the
// user chooses, that file; for several, one zip of the results, or, where the browser lets a page
// write into a folder the user chooses, each result written there as soon as it is done. A result
// of reasonable size can then be printed, every game on a page of its own, and copied.
// It also announces each step of the progress ('kestrow-progress', {done, total}, over the whole
// set) and the end of a run ('kestrow-done', {status}; status is null when the user cancelled, and
// for several files it is 0 when at least one was reformatted) as events on the document, for
// whatever watches the page.
'use strict';

const form = document.getElementById('form');
const fileInput = document.getElementById('file');
const folderInput = document.getElementById('folder');
const folderPick = document.getElementById('folder-pick');
const drop = document.getElementById('drop');
const start = document.getElementById('start');
const cancel = document.getElementById('cancel');
const saveChoice = document.getElementById('save-choice');
const stream = document.getElementById('stream');
const folderChoice = document.getElementById('folder-choice');
const toFolder = document.getElementById('to-folder');
const progress = document.getElementById('progress');
const progressLabel = document.getElementById('progress-label');
const progressText = document.getElementById('progress-text');
const memoryNote = document.getElementById('memory-note');
const message = document.getElementById('message');
const download = document.getElementById('download');
const printButton = document.getElementById('print');
const copyButton = document.getElementById('copy');
const textNote = document.getElementById('text-note');
const previewTitle = document.getElementById('preview-title');
const preview = document.getElementById('preview');
const printView = document.getElementById('print-view');
const update = document.getElementById('update');

const kPreviewLines = 40;
const kLargeFile = 1e9;  // from this size on, a result held in memory is worth a word of warning
const kTextLimit = 2e6;  // the most of a result the page prints or copies (some 500 pages)
const kGameStart = '_'.repeat(44);  // the line before each game of a result

let chosen = [];      // what the user chose: [{file, path}], path being the name under the folder
let chosenFolder = null;  // the one folder the files came from, if they did
let current = null;   // the run under way
let shown = false;    // whether a result is on the page
let worker = null;
let resultUrl = null;
let resultText = null;  // the result, as the page prints and copies it, when it is not too long
let resultBytes = 0;

// Sizes in the page's words; a no-break space keeps a number and its unit on one line.
function size(bytes) {
  if (bytes < 1000) return `${bytes}\u00a0bytes`;
  if (bytes < 1e6) return `${(bytes / 1e3).toFixed(1)}\u00a0kB`;
  if (bytes < 1e9) return `${(bytes / 1e6).toFixed(1)}\u00a0MB`;
  return `${(bytes / 1e9).toFixed(2)}\u00a0GB`;
}

// NAME.pgn gives NAME.out.pgn; a name without the ending gets it added.
function outputName(name) {
  return name.replace(/\.pgn$/i, '') + '.out.pgn';
}

function plural(count, word) {
  return `${count} ${word}${count === 1 ? '' : 's'}`;
}

function say(text, isError) {
  message.textContent = text;
  message.classList.toggle('error', Boolean(isError));
}

// Takes the result off the page: a download belongs to the files and the layout it was made from.
function clearResult() {
  if (resultUrl) URL.revokeObjectURL(resultUrl);
  resultUrl = null;
  resultText = null;
  shown = false;
  download.hidden = true;
  download.removeAttribute('href');
  download.removeAttribute('download');
  printButton.hidden = copyButton.hidden = textNote.hidden = true;
  preview.hidden = true;
  previewTitle.hidden = true;
  printView.replaceChildren();
}

function showProgress(isShown) {
  progress.hidden = progressLabel.hidden = progressText.hidden = !isShown;
}

function setControls(isRunning) {
  fileInput.disabled = folderInput.disabled = isRunning;
  start.disabled = isRunning || chosen.length === 0;
  stream.disabled = toFolder.disabled = isRunning;
  cancel.hidden = !isRunning;
}

// The choice of where to save that fits the files: one file, or several.
function showSaveChoices() {
  saveChoice.hidden = !('showSaveFilePicker' in window) || chosen.length > 1;
  folderChoice.hidden = !('showDirectoryPicker' in window) || chosen.length < 2;
}

// The paths of the results: NAME.out.pgn for each NAME.pgn, under the folders it was found in.
// Two inputs of the same name (in any case: Windows' folders ignore it) keep apart as
// "NAME (2).out.pgn" and so on.
function resultPaths(list) {
  const taken = new Set();
  return list.map(({path}) => {
    const base = path.replace(/\.pgn$/i, '');
    let name = `${base}.out.pgn`;
    for (let n = 2; taken.has(name.toLowerCase()); n++) name = `${base} (${n}).out.pgn`;
    taken.add(name.toLowerCase());
    return name;
  });
}

// Takes a new choice of files: [{file, path}], path with the folders the file was found in. Files
// that all come from one folder are named under it, and the zip after it.
function choose(list, emptyFolder) {
  const top = list.length > 0 && list.every(({path}) => path.includes('/')) ?
    list[0].path.split('/')[0] : null;
  if (top && list.every(({path}) => path.startsWith(`${top}/`))) {
    chosenFolder = top;
    list = list.map(({file, path}) => ({file, path: path.slice(top.length + 1)}));
  } else {
    chosenFolder = null;
  }
  chosen = list.sort((a, b) => a.path.localeCompare(b.path, undefined, {numeric: true}));
  showChoice(emptyFolder);
}

// The page as it stands once files are chosen: ready to run them, and nothing of an earlier run.
function showChoice(emptyFolder) {
  setControls(false);
  showSaveChoices();
  clearResult();
  showProgress(false);
  const total = chosen.reduce((sum, {file}) => sum + file.size, 0);
  memoryNote.hidden = chosen.length === 0 || total < kLargeFile;
  if (emptyFolder) {
    say(`No .pgn file was found in ${emptyFolder}.`, true);
  } else if (chosen.length === 1) {
    say(`${chosen[0].file.name}, ${size(total)}: choose a layout and press Reformat.`);
  } else if (chosen.length > 1) {
    say(`${plural(chosen.length, 'file')}${chosenFolder ? ` from ${chosenFolder}` : ''}, ` +
        `${size(total)} in all: choose a layout and press Reformat.`);
  } else {
    say('');
  }
}

function isPgn(name) {
  return /\.pgn$/i.test(name);
}

fileInput.addEventListener('change', () => {
  folderInput.value = '';
  choose([...fileInput.files].map((file) => ({file, path: file.name})));
});

// A folder: its .pgn files, in its subfolders too.
if ('webkitdirectory' in folderInput) {
  folderPick.hidden = false;
  folderInput.addEventListener('change', () => {
    const all = [...folderInput.files];
    const files = all.filter((file) => isPgn(file.name))
        .map((file) => ({file, path: file.webkitRelativePath || file.name}));
    const name = all.length > 0 && all[0].webkitRelativePath ?
      all[0].webkitRelativePath.split('/')[0] : 'the folder';
    fileInput.value = '';
    choose(files, files.length === 0 ? name : null);
  });
}

for (const choice of form.elements.layout) {
  choice.addEventListener('change', () => {
    if (!current && shown) showChoice(null);
  });
}

// The files of what was dropped: the files as they are, and the .pgn files of the folders, in
// their subfolders too, each with its path from the dropped folder.
async function droppedFiles(entries) {
  const found = [];
  const visit = async (entry) => {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      found.push({file, path: entry.fullPath.replace(/^\//, '')});
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) break;
      for (const child of batch) {
        if (child.isDirectory || isPgn(child.name)) await visit(child);
      }
    }
  };
  for (const entry of entries) await visit(entry);
  return found;
}

// Files may be dropped anywhere on the page, not only on the zone that invites them, so that the
// browser never opens one in the page's place. During a run a drop is refused, and the page says so.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  event.dataTransfer.dropEffect = current ? 'none' : 'copy';
  drop.classList.toggle('over', !current);
});
document.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) drop.classList.remove('over');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  const files = event.dataTransfer.files;
  if (files.length === 0) return;
  if (current) {
    const what = files.length === 1 ? `${files[0].name} was` : `${plural(files.length, 'file')} were`;
    say(`${what} not taken: a run is under way. Drop again once the run is over, or press ` +
        'Cancel first.', true);
    return;
  }
  // A folder's entry can only be had while the drop is handled.
  const entries = [...event.dataTransfer.items]
      .map((item) => (item.kind === 'file' && item.webkitGetAsEntry) ? item.webkitGetAsEntry() : null);
  if (entries.some((entry) => entry && entry.isDirectory)) {
    fileInput.value = folderInput.value = '';
    const folders = entries.filter((entry) => entry && entry.isDirectory).map((entry) => entry.name);
    droppedFiles(entries.filter(Boolean)).then((list) => {
      choose(list, list.length === 0 ? folders.join(', ') : null);
    }, (error) => {
      say(`The dropped folder could not be read: ${error.message}`, true);
    });
    return;
  }
  fileInput.files = files;  // the file input names the files that were dropped
  folderInput.value = '';
  choose([...files].map((file) => ({file, path: file.name})));
});

// What went wrong, in words: the console program only has its exit status for it.
function failure(result, file) {
  if (result.readFailedAt === 0) {
    return `${file.name} could not be read. It may have been moved, changed or deleted since ` +
        'you chose it, or the browser may not be allowed to read it. Choose it again to retry.';
  }
  if (result.readFailedAt > 0) {
    return `Reading ${file.name} failed after ${size(result.readFailedAt)} of ` +
        `${size(file.size)}: the file may have changed while it was read. Nothing was saved; ` +
        'choose it again to retry.';
  }
  if (result.saveError) {
    return `The result could not be written to the file you chose: ${result.saveError}. ` +
        'Nothing was saved.';
  }
  if (result.status === -1) return `Kestrow could not start: ${result.error}`;
  return `Kestrow could not reformat ${file.name} (exit status ${result.status}).`;
}

// The same, shortly, for one file of several.
function shortFailure(result, path) {
  if (result.readFailedAt === 0) return `${path} could not be read`;
  if (result.readFailedAt > 0) return `reading ${path} failed after ${size(result.readFailedAt)}`;
  if (result.saveError) return `${path}: its result could not be written (${result.saveError})`;
  return `${path} could not be reformatted (exit status ${result.status})`;
}

// The bytes of a result as text: UTF-8 where they are, else the Windows code page that PGN files
// from Windows programs are written in.
function decode(bytes) {
  try {
    return new TextDecoder('utf-8', {fatal: true}).decode(bytes);
  } catch {
    return new TextDecoder('windows-1252').decode(bytes);
  }
}

function showPreview(bytes) {
  const text = decode(bytes).replace(/\r\n/g, '\n');
  preview.textContent = text.split('\n').slice(0, kPreviewLines).join('\n');
  preview.hidden = previewTitle.hidden = false;
}

// The printed view: each result on a new page, and each game of it on a new page; the lines before
// a result's first game (its banner) go on that game's page.
function fillPrintView(texts) {
  printView.replaceChildren(...texts.map((text) => {
    const result = document.createElement('div');
    result.className = 'print-result';
    const games = text.split(new RegExp(`\n(?=${kGameStart}\n)`));
    if (games.length > 1 && !games[0].startsWith(kGameStart)) {
      games.splice(0, 2, `${games[0]}\n${games[1]}`);
    }
    for (const game of games) {
      const pre = document.createElement('pre');
      pre.className = 'print-game';
      pre.textContent = game;
      result.append(pre);
    }
    return result;
  }));
}

// Print and Copy, for results that are not too long; else a sentence why not.
function offerText(texts, total, saved) {
  if (texts.length > 0 && texts.every((text) => text !== null) && total <= kTextLimit) {
    const decoded = texts.map((bytes) => decode(bytes).replace(/\r\n/g, '\n'));
    resultText = decoded.join('');
    resultBytes = total;
    fillPrintView(decoded);
    printButton.hidden = false;
    copyButton.hidden = !(navigator.clipboard && navigator.clipboard.writeText);
    return;
  }
  textNote.textContent = `At ${size(total)}, the result is too long to print or copy from this ` +
      `page, which does so up to ${size(kTextLimit)} (some 500 pages). ` +
      (saved ? 'Open the saved result in another program for that.' :
        'Download it, and print or copy it from another program.');
  textNote.hidden = false;
}

function announce(status) {
  document.dispatchEvent(new CustomEvent('kestrow-done', {detail: {status}}));
}

// One worker serves every run of the page; a new one is started only after a failure or a cancel.
function startWorker() {
  if (!worker) worker = new Worker('worker.js');
  return worker;
}

function stopWorker() {
  if (worker) worker.terminate();
  worker = null;
}

// Why the worker could not be started or could not load its files, in words.
function workerFailure(detail) {
  if (location.protocol === 'file:') {
    return 'this page was opened from a file on the disk, where this browser does not let it ' +
        'start its worker. Serve its folder over HTTP instead, for example with ' +
        '"python3 -m http.server --bind 127.0.0.1 --directory build-wasm/site 8000", and open ' +
        'http://127.0.0.1:8000/.';
  }
  if (!navigator.onLine) {
    return 'this browser is offline, and the page\'s files are not stored in it yet. Open the ' +
        'page once while online; after that it works without a network.';
  }
  return `the page could not load its worker (worker.js and Kestrow.js)${detail ? `: ${detail}` : ''}. ` +
      'Reload the page to try again; if this persists, the site is incomplete.';
}

// Where the result goes: a file the user chose, or else the worker's Blob. The worker writes the
// result to a staging file of the browser's own storage where it can, and the page then copies
// that into the chosen file, a piece at a time as the disk takes it; elsewhere the worker hands
// over chunks, written in order as they come. `abort` leaves the chosen file as it was, and the
// staging file is deleted in every case.
const kStagePrefix = 'kestrow-staging-';
const kCopySize = 64 * 1024 * 1024;  // bytes copied from the staging file at a time

async function removeStaging(name) {
  const folder = await navigator.storage.getDirectory();
  // A cancelled worker holds the file for a second or two after it was stopped: tries for 30 s,
  // and what is still left is removed when the page is next opened.
  for (let tries = 0; tries < 150; tries++) {
    try {
      await folder.removeEntry(name);
      return;
    } catch (error) {
      if (error.name === 'NotFoundError') return;
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  }
}

// Staging files left behind by a page that was closed during a run. A page holds a lock named
// after its staging file until it is done with it, so that no other tab of the site takes it.
async function removeStaleStaging() {
  try {
    const held = new Set((await navigator.locks.query()).held.map((lock) => lock.name));
    const folder = await navigator.storage.getDirectory();
    for await (const name of folder.keys()) {
      if (name.startsWith(kStagePrefix) && !held.has(name)) {
        await folder.removeEntry(name).catch(() => {});
      }
    }
  } catch (error) {}  // no storage of its own here: nothing to remove
}

// `open` resolves to the chosen file's writable stream, and is called when the first bytes are
// written to it (with a staging file, once the result is whole); `afterAbort` runs once an aborted
// output has let go of its file.
function fileOutput(open, name, afterAbort = () => {}) {
  let opened = null;
  const writable = () => {
    opened = opened || open();
    return opened;
  };
  let chain = Promise.resolve();
  let written = 0;
  let error = null;
  const stopper = new AbortController();
  let stage;
  let release = () => {};
  let discarded = false;
  if (navigator.storage && navigator.storage.getDirectory && navigator.locks) {
    stage = `${kStagePrefix}${Date.now()}-${Math.random().toString(36).slice(2)}`;
    navigator.locks.request(stage, () => discarded ? null : new Promise((resolve) => {
      release = resolve;
    }));
  }
  const discard = () => removeStaging(stage).catch(() => {}).then(() => {
    discarded = true;
    release();
  });
  return {
    name,
    stage,
    open: writable,
    write(bytes) {
      chain = chain.then(() => {
        if (!error) return writable().then((file) => file.write(bytes));
      }).then(() => {
        written += bytes.length;
      }, (e) => {
        error = error || e;
      });
    },
    // Copies the staging file into the chosen file; the copy closes it.
    async copy(size) {
      try {
        const folder = await navigator.storage.getDirectory();
        const staged = await (await folder.getFileHandle(stage)).getFile();
        if (staged.size !== size) throw new Error('the staging file is incomplete');
        // Pieces of the staging file go to the chosen file as slices of it, which the browser
        // copies from disk to disk: the page never holds the bytes. One piece at a time, so that a
        // cancel stops the copy soon.
        const file = await writable();
        for (let at = 0; at < size; at += kCopySize) {
          if (stopper.signal.aborted) throw new DOMException('cancelled', 'AbortError');
          await file.write(staged.slice(at, Math.min(size, at + kCopySize)));
        }
        if (stopper.signal.aborted) throw new DOMException('cancelled', 'AbortError');
        await file.close();
        return size;
      } finally {
        await discard();
      }
    },
    async close() {
      if (stage) await discard();  // the worker could not write it, and sent the chunks instead
      await chain;
      if (error) throw error;
      await (await writable()).close();
      return written;
    },
    abort() {
      stopper.abort();
      chain.then(() => opened && opened.then((file) => file.abort())).catch(() => {})
          .then(() => opened && afterAbort());
      if (stage) discard();
    },
  };
}


// Sends the worker one message of the run `run` and resolves to its answer: the end of a file
// ({type: 'done', ...}) or the zip ({type: 'zipped', blob}). A worker that cannot be started or
// loaded ends the file with status -1; Cancel settles the promise with null.
function work(run, message, output, onProgress) {
  return new Promise((resolve) => {
    run.settle = resolve;
    const failed = (detail) => {
      stopWorker();
      resolve({type: 'done', status: -1, error: workerFailure(detail)});
    };
    try {
      startWorker();
    } catch (error) {
      failed(error.message);
      return;
    }
    worker.onmessage = (event) => {
      const m = event.data;
      if (m.type === 'progress') {
        onProgress(m);
      } else if (m.type === 'chunk') {
        output.write(m.bytes);
      } else {
        if (m.status === -1) stopWorker();
        resolve(m);
      }
    };
    // The worker's script, or a script it imports, could not be loaded or run.
    worker.onerror = (event) => {
      event.preventDefault();
      failed(event.message);
    };
    worker.postMessage(message);
  });
}

// Saves a run's result into its chosen file, if it has one; resolves to the result, with savedAs
// or saveError.
async function save(run, result, output) {
  if (!output) return result;
  if (result.status !== 0) {
    output.abort();
    return result;
  }
  try {
    result.written = result.staged !== undefined ? await output.copy(result.staged) :
      await output.close();
    result.savedAs = output.name;
  } catch (error) {
    if (run.cancelled) return result;
    output.abort();
    result.status = 1;
    result.saveError = error.message || String(error);
  }
  return result;
}

function begin(run, text) {
  clearResult();
  current = run;
  setControls(true);
  cancel.focus();
  progress.max = Math.max(run.total, 1);
  progress.value = 0;
  progressText.textContent = '';
  showProgress(true);
  say(text);
}

function end(run, status) {
  current = null;
  setControls(false);
  showProgress(false);
  announce(status);
}

// The bar and its text follow the run; only the start and the end are announced.
function showStep(run, done, detail) {
  progress.max = Math.max(run.total, 1);
  progress.value = done;
  progressText.textContent = detail;
  document.dispatchEvent(new CustomEvent('kestrow-progress', {detail: {done, total: run.total}}));
}

async function runOne(file, twoLines, output) {
  const run = {file, output, total: file.size};
  begin(run, `Reformatting ${file.name}…`);
  memoryNote.hidden = Boolean(output) || file.size < kLargeFile;
  const answer = await work(run, {file, twoLines, stream: Boolean(output),
    stage: output ? output.stage : undefined, keep: kTextLimit}, output,
  (m) => showStep(run, m.done, `${size(m.done)} of ${size(m.total)} read.`));
  if (run.cancelled) return;
  if (answer.status === 0 && output) say(`Saving to ${output.name}…`);
  const result = await save(run, answer, output);
  if (run.cancelled) return;
  end(run, result.status);
  if (result.status !== 0) {
    say(failure(result, file), true);
    start.focus();
    return;
  }
  shown = true;
  showPreview(result.preview);
  offerText([result.text], result.written, Boolean(output));
  if (result.savedAs !== undefined) {
    say(`Done: ${size(file.size)} read, ${size(result.written)} written to ${result.savedAs}.`);
    preview.focus();
    return;
  }
  resultUrl = URL.createObjectURL(result.blob);
  download.href = resultUrl;
  download.download = outputName(file.name);
  download.textContent = `Download ${download.download} (${size(result.blob.size)})`;
  download.hidden = false;
  say(`Done: ${size(file.size)} read, ${size(result.blob.size)} written.`);
  download.focus();
}

// The result `path` (with its subfolders) in the chosen folder. The file is made only when its
// bytes come, which with a staging file is once the result is whole; a result cut short is taken
// away again, unless a file of that name was there before, which is left as it was.
function folderOutput(folder, path) {
  const names = path.split('/');
  const name = names.pop();
  let where = null;
  let existed = true;
  return fileOutput(async () => {
    where = folder;
    for (const part of names) where = await where.getDirectoryHandle(part, {create: true});
    existed = await where.getFileHandle(name).then(() => true, () => false);
    return (await where.getFileHandle(name, {create: true})).createWritable();
  }, path, () => {
    if (!existed) where.removeEntry(name).catch(() => {});
  });
}

// Several files, one after the other, into one zip (folder null) or into the chosen folder.
async function runSet(list, twoLines, folder) {
  const paths = resultPaths(list);
  const total = list.reduce((sum, {file}) => sum + file.size, 0);
  const zipName = `${chosenFolder || 'kestrow'}.out.zip`;
  const run = {total, output: null};
  begin(run, `Reformatting ${plural(list.length, 'file')}…`);
  memoryNote.hidden = Boolean(folder) || total < kLargeFile;
  const failures = [];
  const texts = [];
  let firstPreview = null;
  let before = 0;
  let read = 0;
  let written = 0;
  let textTotal = 0;
  let stopped = null;  // a failure that ends the whole set: the worker or the folder
  for (let i = 0; i < list.length && !stopped; i++) {
    const {file} = list[i];
    const step = (done) => showStep(run, before + done, `File ${i + 1} of ${list.length}, ` +
        `${list[i].path}: ${size(before + done)} of ${size(total)} read in all.`);
    step(0);
    let output = null;
    if (folder) {
      output = folderOutput(folder, paths[i]);
    }
    run.output = output;
    const answer = await work(run, {file, twoLines, stream: Boolean(folder),
      stage: output ? output.stage : undefined, zipPath: folder ? undefined : paths[i],
      keep: Math.max(0, kTextLimit - textTotal)}, output, (m) => step(m.done));
    if (run.cancelled) return;
    const result = await save(run, answer, output);
    if (run.cancelled) return;
    run.output = null;
    run.done = (run.done || 0) + (result.status === 0 && folder ? 1 : 0);
    before += file.size;
    if (result.status === -1) {
      stopped = failure(result, file);
    } else if (result.status !== 0) {
      failures.push(shortFailure(result, list[i].path));
    } else {
      read += file.size;
      written += result.written;
      textTotal += result.text ? result.text.length : kTextLimit + 1;
      texts.push(result.text);
      firstPreview = firstPreview || result.preview;
    }
  }
  let zip = null;
  if (!folder && !stopped && texts.length > 0) {
    zip = (await work(run, {zipEnd: true}, null, () => {})).blob;
    if (run.cancelled) return;
    if (!zip) stopped = 'The zip could not be made.';
  }
  const done = texts.length;
  end(run, stopped || done === 0 ? 1 : 0);
  const notDone = failures.length > 0 ? ` Not reformatted: ${failures.join('; ')}.` : '';
  if (stopped || done === 0) {
    say(stopped ? (folder && done > 0 ? `${stopped} The ${plural(done, 'result')} written ` +
                   `before stay there.` : stopped) : `No file could be reformatted.${notDone}`, true);
    start.focus();
    return;
  }
  shown = true;
  showPreview(firstPreview);
  offerText(texts, written, Boolean(folder));
  const counted = failures.length > 0 ? `${done} of ${list.length} files` : plural(done, 'file');
  if (folder) {
    say(`Done: ${counted}, ${size(read)} read, ${size(written)} written into ${folder.name}.` +
        notDone, failures.length > 0);
    preview.focus();
    return;
  }
  resultUrl = URL.createObjectURL(zip);
  download.href = resultUrl;
  download.download = zipName;
  download.textContent = `Download ${zipName} (${size(zip.size)})`;
  download.hidden = false;
  say(`Done: ${counted}, ${size(read)} read, ${size(written)} written, in ${zipName}.` + notDone,
      failures.length > 0);
  download.focus();
}

// Cancel ends the run at once: the worker is stopped, a chosen file is left as it was, and
// nothing half-done is offered. In a folder, the results already written stay.
cancel.addEventListener('click', () => {
  const run = current;
  if (!run) return;
  run.cancelled = true;
  stopWorker();
  if (run.output) run.output.abort();
  if (run.settle) run.settle(null);
  end(run, null);
  const kept = run.done ? ` The ${plural(run.done, 'result')} already written into the folder ` +
    'stay there; the one under way was not kept.' : '';
  say(`Cancelled: nothing ${kept ? 'more ' : ''}was saved.${kept} Press Reformat to run ` +
      `${run.file ? run.file.name : 'the files'} again.`);
  start.focus();
});

// Where the browser can write to a file or a folder the user chooses, it may save there.
showSaveChoices();
if ('showSaveFilePicker' in window) removeStaleStaging();

form.addEventListener('submit', async (event) => {
  event.preventDefault();
  if (chosen.length === 0 || current) return;
  const list = chosen;
  const twoLines = form.elements.layout.value === 'two';
  if (list.length > 1) {
    if (!toFolder.checked || folderChoice.hidden) {
      runSet(list, twoLines, null);
      return;
    }
    let folder;
    try {
      folder = await window.showDirectoryPicker({id: 'kestrow-results', mode: 'readwrite'});
    } catch (error) {
      if (error.name === 'AbortError') return;  // the user closed the dialog
      say(`The folder could not be opened for writing: ${error.message}`, true);
      return;
    }
    runSet(list, twoLines, folder);
    return;
  }
  const file = list[0].file;
  if (!stream.checked || saveChoice.hidden) {
    runOne(file, twoLines, null);
    return;
  }
  let output;
  try {
    const handle = await window.showSaveFilePicker({
      suggestedName: outputName(file.name),
      types: [{description: 'PGN file', accept: {'application/x-chess-pgn': ['.pgn']}}],
    });
    const writable = await handle.createWritable();
    output = fileOutput(async () => writable, handle.name);
    output.open();  // the chosen file is open already: Cancel must let go of it
  } catch (error) {
    if (error.name === 'AbortError') return;  // the user closed the dialog
    say(`The file could not be opened for writing: ${error.message}`, true);
    return;
  }
  runOne(file, twoLines, output);
});

// Print prints the result alone, from the print view (see the print rules of style.css).
printButton.addEventListener('click', () => window.print());

copyButton.addEventListener('click', async () => {
  const text = resultText;
  try {
    await navigator.clipboard.writeText(text);
    if (text === resultText) say(`Copied the result, ${size(resultBytes)}, to the clipboard.`);
  } catch (error) {
    say(`The result could not be copied: ${error.message}`, true);
  }
});

// The page keeps its files in the browser, so that it opens and runs whatever the network does.
// When the stored build is another than this page's (a new one was found), the page says that it
// is there, for the next load.
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  const build = document.querySelector('meta[name="kestrow-build"]').content;
  navigator.serviceWorker.addEventListener('message', (event) => {
    const m = event.data || {};
    if (m.type === 'kestrow-build' && m.version !== build) update.hidden = false;
  });
  // The newest service worker that is active is asked, at the start and whenever another takes
  // over: the one that served the page may have been replaced before the page was ready to hear.
  const ask = () => navigator.serviceWorker.ready.then((registration) => {
    if (registration.active) registration.active.postMessage({type: 'kestrow-build?'});
  });
  navigator.serviceWorker.addEventListener('controllerchange', ask);
  navigator.serviceWorker.ready.then((registration) => {
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      if (!worker) return;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'activated') ask();
      });
    });
  });
  ask();
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
document.getElementById('reload').addEventListener('click', () => location.reload());
