// The messages between the page and its worker, each defined once here and used by both sides.
// The page sends a Run for each file, and for a set into one zip a ZipEnd after the last; the
// worker answers a Run with Progress as it reads, Chunk when the result goes to the page in
// chunks, and one Done; and a ZipEnd with Zipped.

/**
 * Where the worker puts a result: a Blob ('blob'); a file the user chose ('file'), through the
 * staging file `stage` of the browser's own storage where the worker can write it, else in Chunks
 * to the page; or an entry of the set's zip ('zip') at `path`.
 * @typedef {{kind: 'blob'} | {kind: 'file', stage: string | undefined} | {kind: 'zip', path: string}} Target
 */

/**
 * Reformat `file`, in the two-line layout when `twoLines`, into `target`; keep the first `keep`
 * bytes of the result for the page to print and copy.
 * @typedef {{type: 'run', file: File, twoLines: boolean, target: Target, keep: number}} Run
 */

/** @typedef {{type: 'zip-end'}} ZipEnd  close the set's zip and hand it over */

/** @typedef {Run | ZipEnd} ToWorker */

/** @typedef {{type: 'progress', done: number, total: number}} Progress  bytes of the file read */

/** @typedef {{type: 'chunk', bytes: Uint8Array<ArrayBuffer>}} Chunk  the next bytes of a result for a file */

/**
 * The end of a run: status 0 with the result, else the exit status (-1: the core could not start)
 * and why.
 * @typedef {object} Done
 * @property {'done'} type
 * @property {number} status
 * @property {Blob} [blob]  the result, for the 'blob' target
 * @property {number} [staged]  bytes written to the staging file, when there was one
 * @property {number} [written]  bytes of the result
 * @property {Uint8Array} [preview]  its first bytes
 * @property {Uint8Array | null} [text]  all of it, or null when it is longer than `keep`
 * @property {string} [error]  why the core could not start, or why reading failed
 * @property {number} [readFailedAt]  where reading the file failed (0: at once), else -1
 * @property {string} [saveError]  why the staging file or the zip could not be written
 * @property {boolean} [unloaded]  a file the worker needs (Kestrow.js, fflate.js) did not load
 * @property {number} [changedTo]  the size the file has now, when it changed after it was chosen
 *   (the page finds it, before the worker runs)
 */

/** @typedef {{type: 'zipped', blob: Blob | null}} Zipped  the zip, or null when it failed */

/** @typedef {Progress | Chunk | Done | Zipped} FromWorker */

/**
 * @param {File} file
 * @param {boolean} twoLines
 * @param {Target} target
 * @param {number} keep
 * @returns {Run}
 */
export function run(file, twoLines, target, keep) {
  return {type: 'run', file, twoLines, target, keep};
}

/** @returns {ZipEnd} */
export function zipEnd() {
  return {type: 'zip-end'};
}

/**
 * @param {number} done
 * @param {number} total
 * @returns {Progress}
 */
export function progress(done, total) {
  return {type: 'progress', done, total};
}

/**
 * @param {Uint8Array<ArrayBuffer>} bytes
 * @returns {Chunk}
 */
export function chunk(bytes) {
  return {type: 'chunk', bytes};
}

/**
 * A run that failed: `status` and what is known of why.
 * @param {number} status
 * @param {{error?: string, readFailedAt?: number, saveError?: string, unloaded?: boolean,
 *   changedTo?: number}} why
 * @returns {Done}
 */
export function failed(status, why) {
  return {type: 'done', status, readFailedAt: -1, ...why};
}

/**
 * @param {Blob | null} blob
 * @returns {Zipped}
 */
export function zipped(blob) {
  return {type: 'zipped', blob};
}
