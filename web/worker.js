// The worker that runs Kestrow for the page, so that the page never waits on it (a module worker;
// the messages are protocol.js's). It keeps nothing from one run to the next but the compiled core
// and a set's zip: each run starts a fresh instance of the core (Kestrow.js and Kestrow.wasm, the
// console program built for WebAssembly) and calls its command line with two device files:
//  - /input.pgn serves the core's 512-byte reads from large slices of the chosen File, read ahead
//    with FileReaderSync, so that the browser is asked for a slice only now and then;
//  - /output.pgn takes the core's 512-byte writes into a sink (sinks.js), in large chunks, and
//    keeps the first bytes for the preview and, up to `keep`, the whole result for Print and Copy.
// The core runs without a pause and its devices answer at once, so the worker cannot wait for the
// page to save a chunk: for a file the user chose it writes each chunk at once to a staging file
// (where the browser lets a worker write one synchronously), which the page then copies into the
// chosen file; elsewhere it hands the chunks to the page as they fill.
import {chunker, blobSink, head, pageSink, prefix, stagingSink} from './sinks.js';
import {newZip, zipEntrySink} from './zip.js';
import * as message from './protocol.js';
import {Unloaded, loadFflate, newCore} from './core.js';

const kSliceSize = 8 * 1024 * 1024;  // bytes of the File read ahead at a time
const kPreviewSize = 16 * 1024;      // bytes of output kept for the preview
const kIoError = 29;                 // EIO in the core's C library

/** @type {ReturnType<typeof newZip> | null} the set's zip, from its first result to its end */
let zip = null;

/**
 * The device that reads `file` for the core.
 * @param {any} FS  the core's file system
 * @param {File} file
 */
function inputDevice(FS, file) {
  const reader = new FileReaderSync();
  const input = {position: 0, failedAt: -1, failure: /** @type {unknown} */ (null),
    slice: new Uint8Array(0), sliceStart: 0};
  const refill = () => {
    const end = Math.min(file.size, input.position + kSliceSize);
    try {
      input.slice = new Uint8Array(reader.readAsArrayBuffer(file.slice(input.position, end)));
    } catch (error) {
      input.failedAt = input.position;
      input.failure = error;
      throw new FS.ErrnoError(kIoError);
    }
    input.sliceStart = input.position;
    postMessage(message.progress(input.position, file.size));
  };
  const ops = {
    open() {},
    close() {},
    read(/** @type {any} */ stream, /** @type {Uint8Array} */ buffer, /** @type {number} */ offset,
        /** @type {number} */ length) {
      if (input.failure) throw new FS.ErrnoError(kIoError);
      if (input.position === input.sliceStart + input.slice.length) {
        if (input.position >= file.size) return 0;
        refill();
        if (input.slice.length === 0) return 0;
      }
      const at = input.position - input.sliceStart;
      const count = Math.min(length, input.slice.length - at);
      buffer.set(input.slice.subarray(at, at + count), offset);
      input.position += count;
      return count;
    },
  };
  return {input, ops};
}

/**
 * The device that takes the core's output into `sink`, keeping its first bytes and, up to `keep`
 * bytes, all of it.
 * @param {any} FS
 * @param {import('./sinks.js').Sink} sink
 * @param {number} keep
 */
function outputDevice(FS, sink, keep) {
  const output = {total: 0, failure: /** @type {unknown} */ (null), chunks: chunker(sink), preview: prefix(kPreviewSize),
    text: head(keep)};
  const ops = {
    open() {},
    close() {},
    write(/** @type {any} */ stream, /** @type {Uint8Array} */ buffer, /** @type {number} */ offset,
        /** @type {number} */ length) {
      if (output.failure) throw new FS.ErrnoError(kIoError);
      const bytes = buffer.subarray(offset, offset + length);
      output.preview.write(bytes);
      output.text.write(bytes);
      output.total += length;
      try {
        output.chunks.write(bytes);
      } catch (error) {
        output.failure = error;
        throw new FS.ErrnoError(kIoError);
      }
      return length;
    },
  };
  return {output, ops};
}

/**
 * The sink of a run's target; `access` is the open staging file, when one could be opened.
 * @param {import('./protocol.js').Target} target
 * @param {import('./sinks.js').SyncFile | null} access
 * @returns {Promise<import('./sinks.js').Sink>}
 */
async function sinkFor(target, access) {
  if (target.kind === 'zip') {
    const fflate = await loadFflate();
    return zipEntrySink(fflate, target.path, () => (zip = zip || newZip(fflate)));
  }
  if (target.kind === 'file') {
    return access ? stagingSink(access) : pageSink((m, transfer) => postMessage(m, transfer));
  }
  return blobSink('application/x-chess-pgn');
}

/** @param {unknown} error */
const why = (error) => String((error && /** @type {Error} */ (error).message) || error);

/**
 * Runs the core on the request's file into `sink`.
 * @param {import('./protocol.js').Run} request
 * @param {import('./sinks.js').Sink} sink
 * @returns {Promise<import('./protocol.js').Done>}
 */
async function reformat(request, sink) {
  const core = await newCore();
  const FS = core.FS;
  const {input, ops: inputOps} = inputDevice(FS, request.file);
  const {output, ops: outputOps} = outputDevice(FS, sink, request.keep);
  FS.registerDevice(FS.makedev(64, 0), inputOps);
  FS.registerDevice(FS.makedev(64, 1), outputOps);
  FS.mkdev('/input.pgn', FS.makedev(64, 0));
  FS.mkdev('/output.pgn', FS.makedev(64, 1));
  const status = core.callMain(['/input.pgn', '/output.pgn'].concat(request.twoLines ? ['/2'] : []));
  if (status !== 0 || input.failure || output.failure) {
    return message.failed(status || 1, {readFailedAt: input.failedAt,
      error: input.failure ? why(input.failure) : undefined,
      saveError: output.failure ? why(output.failure) : undefined});
  }
  let end;
  try {
    end = output.chunks.end();
  } catch (error) {
    return message.failed(1, {saveError: why(output.failure || error)});
  }
  postMessage(message.progress(request.file.size, request.file.size));
  return {type: 'done', status, blob: end instanceof Blob ? end : undefined,
    staged: typeof end === 'number' ? end : undefined, written: output.total,
    preview: output.preview.bytes(), text: output.text.bytes()};
}

/**
 * The staging file `name` of the browser's own storage, emptied and open for synchronous writes;
 * null where this browser cannot write one so, or none was named.
 * @param {string | undefined} name
 */
async function stagingFile(name) {
  if (!name || typeof FileSystemFileHandle === 'undefined' ||
      !('createSyncAccessHandle' in FileSystemFileHandle.prototype)) {
    return null;
  }
  try {
    const folder = await navigator.storage.getDirectory();
    const handle = await folder.getFileHandle(name, {create: true});
    const access = await handle.createSyncAccessHandle();
    access.truncate(0);
    return access;
  } catch {
    return null;  // no staging file: the chunks go to the page
  }
}

/** @param {import('./protocol.js').Run} request */
async function runFile(request) {
  const target = request.target;
  const access = target.kind === 'file' ? await stagingFile(target.stage) : null;
  let result;
  try {
    result = await reformat(request, await sinkFor(target, access));
  } catch (error) {
    result = message.failed(-1, {error: why(error), unloaded: error instanceof Unloaded});
  }
  // Closed before the page hears of the end, so that the page can read the staging file.
  if (access) access.close();
  postMessage(result);
}

onmessage = (/** @type {MessageEvent<import('./protocol.js').ToWorker>} */ event) => {
  const request = event.data;
  if (request.type === 'run') {
    runFile(request);
    return;
  }
  const blob = zip ? zip.end() : null;
  zip = null;
  postMessage(message.zipped(blob));
};
