// Where a result goes when the user chose a file or a folder for it. The worker writes the result
// to a staging file of the browser's own storage where it can, and the page then copies that into
// the chosen file, a piece at a time as the disk takes it; elsewhere the worker hands over chunks,
// written in order as they come. An abort (the run's signal, or a failed run) leaves the chosen
// file as it was, and the staging file is deleted in every case.

const kStagePrefix = 'kestrow-staging-';
/** The staging files in use, by name. */
const staged = new Set();

/**
 * Hands the staging files in use over to the service worker, which outlives a page that is being
 * closed, to be removed once the page's worker has let go of them.
 */
export function handOverStaging() {
  const worker = navigator.serviceWorker && navigator.serviceWorker.controller;
  for (const name of staged) {
    if (worker) worker.postMessage({type: 'kestrow-remove-staging', name});
  }
}
const kCopySize = 64 * 1024 * 1024;  // bytes copied from the staging file at a time

/** @param {string} name */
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

/**
 * Removes the staging files left behind by a page that was closed during a run. A page holds a
 * lock named after its staging file until it is done with it, so that no other tab takes it.
 */
export async function removeStaleStaging() {
  try {
    const held = new Set((await navigator.locks.query()).held.map((lock) => lock.name));
    const folder = await navigator.storage.getDirectory();
    // @ts-ignore: keys() is the folder's async iterator of names, not in every DOM library yet
    for await (const name of folder.keys()) {
      if (name.startsWith(kStagePrefix) && !held.has(name)) {
        await folder.removeEntry(name).catch(() => {});
      }
    }
  } catch {
    // No storage of its own here: nothing to remove.
  }
}

/**
 * A staging file's name, held under a lock until `discard` removes it; no name where this browser
 * has no storage of its own for the page.
 */
function staging() {
  if (!(navigator.storage && navigator.storage.getDirectory && navigator.locks)) {
    return {name: undefined, discard: async () => {}};
  }
  const name = `${kStagePrefix}${Date.now()}-${Math.random().toString(36).slice(2)}`;
  staged.add(name);
  let discarded = false;
  let release = () => {};
  navigator.locks.request(name, () => discarded ? null : new Promise((resolve) => {
    release = () => resolve(null);
  }));
  const discard = () => removeStaging(name).catch(() => {}).then(() => {
    staged.delete(name);
    discarded = true;
    release();
  });
  return {name, discard};
}

/**
 * Copies the staging file `name`, of `size` bytes, into `file`, which the copy closes. Pieces go as
 * slices of the staging file, which the browser copies from disk to disk: the page never holds the
 * bytes. One piece at a time, so that an abort stops the copy soon.
 * @param {string} name
 * @param {number} size
 * @param {FileSystemWritableFileStream} file
 * @param {AbortSignal} signal
 */
async function copyStaged(name, size, file, signal) {
  const folder = await navigator.storage.getDirectory();
  const staged = await (await folder.getFileHandle(name)).getFile();
  if (staged.size !== size) throw new Error('the staging file is incomplete');
  for (let at = 0; at < size; at += kCopySize) {
    signal.throwIfAborted();
    await file.write(staged.slice(at, Math.min(size, at + kCopySize)));
  }
  signal.throwIfAborted();
  await file.close();
  return size;
}

/**
 * @typedef {object} Output
 * @property {string} name  the chosen file's name, or the result's path in the chosen folder
 * @property {string | undefined} stage  the staging file's name, where there can be one
 * @property {() => Promise<FileSystemWritableFileStream>} open  opens the chosen file now
 * @property {(bytes: Uint8Array<ArrayBuffer>) => void} write  writes a chunk the worker handed over
 * @property {(size: number) => Promise<number>} copy  copies the staging file in, and closes
 * @property {() => Promise<number>} close  closes after the chunks, resolving to the bytes written
 * @property {() => void} abort  leaves the chosen file as it was
 */

/**
 * The file that `open` resolves to the writable stream of, when the first bytes come (with a
 * staging file, once the result is whole); `signal` aborts it, and `afterAbort` runs once an
 * aborted output has let go of its file.
 * @param {() => Promise<FileSystemWritableFileStream>} open
 * @param {string} name
 * @param {AbortSignal} signal
 * @param {() => void} [afterAbort]
 * @returns {Output}
 */
export function fileOutput(open, name, signal, afterAbort = () => {}) {
  /** @type {Promise<FileSystemWritableFileStream> | null} */
  let opened = null;
  const writable = () => (opened = opened || open());
  /** @type {Promise<void>} */
  let chain = Promise.resolve();
  let written = 0;
  /** @type {Error | null} */
  let error = null;
  const stage = staging();
  // Once the file is whole, the run's cancel no longer touches it.
  const whole = (/** @type {number} */ size) => {
    signal.removeEventListener('abort', output.abort);
    return size;
  };
  const output = {
    name,
    stage: stage.name,
    open: writable,
    write(/** @type {Uint8Array<ArrayBuffer>} */ bytes) {
      chain = chain.then(async () => {
        if (error) return;
        try {
          await (await writable()).write(bytes);
          written += bytes.length;
        } catch (e) {
          error = e;
        }
      });
    },
    copy: (/** @type {number} */ size) => writable()
        .then((file) => copyStaged(stage.name, size, file, signal)).then(whole)
        .finally(stage.discard),
    async close() {
      await stage.discard();  // the worker could not write it, and sent the chunks instead
      await chain;
      if (error) throw error;
      await (await writable()).close();
      return whole(written);
    },
    abort() {
      chain.then(() => opened && opened.then((file) => file.abort())).catch(() => {})
          .then(() => opened && afterAbort());
      stage.discard();
    },
  };
  signal.addEventListener('abort', output.abort, {once: true});
  return output;
}

/**
 * The result `path` (with its subfolders) in the chosen `folder`. The file is made only when its
 * bytes come, which with a staging file is once the result is whole; a result cut short is taken
 * away again, unless a file of that name was there before, which is left as it was.
 * @param {FileSystemDirectoryHandle} folder
 * @param {string} path
 * @param {AbortSignal} signal
 */
export function folderOutput(folder, path, signal) {
  const names = path.split('/');
  const name = names.pop();
  let where = folder;
  let existed = true;
  return fileOutput(async () => {
    for (const part of names) where = await where.getDirectoryHandle(part, {create: true});
    existed = await where.getFileHandle(name).then(() => true, () => false);
    return (await where.getFileHandle(name, {create: true})).createWritable();
  }, path, signal, () => {
    if (!existed) where.removeEntry(name).catch(() => {});
  });
}
