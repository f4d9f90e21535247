// The page's side of its worker (worker.js; the messages are protocol.js's). One worker serves
// every run of the page; a new one is started only after a failure or a cancel.
import * as message from './protocol.js';
import {workerFailure} from './texts.js';

/** @type {Worker | null} */
let worker = null;

function stopWorker() {
  if (worker) worker.terminate();
  worker = null;
}

/**
 * A run that could not start, because the worker could not be started or loaded, in words.
 * @param {string | undefined} detail
 */
function notStarted(detail) {
  stopWorker();
  return message.failed(-1, {error: workerFailure(detail, navigator.onLine)});
}

/**
 * @typedef {object} Listeners
 * @property {AbortSignal} signal  cancels the work: the worker is stopped, and the promise rejects
 *   with the signal's reason
 * @property {(progress: import('./protocol.js').Progress) => void} [onProgress]
 * @property {(bytes: Uint8Array<ArrayBuffer>) => void} [onChunk]
 */

/**
 * Sends the worker `request` and resolves to its answer: a Done for a Run, Zipped for a ZipEnd. A
 * worker that cannot be started or loaded ends the run with status -1.
 * @param {import('./protocol.js').ToWorker} request
 * @param {Listeners} listeners
 * @returns {Promise<import('./protocol.js').Done | import('./protocol.js').Zipped>}
 */
export function work(request, {signal, onProgress = () => {}, onChunk = () => {}}) {
  return new Promise((resolve, reject) => {
    signal.throwIfAborted();
    const cancel = () => {
      stopWorker();
      reject(signal.reason);
    };
    signal.addEventListener('abort', cancel, {once: true});
    const settle = (/** @type {any} */ answer) => {
      signal.removeEventListener('abort', cancel);
      resolve(answer);
    };
    try {
      worker = worker || new Worker('worker.js', {type: 'module'});
    } catch (error) {
      settle(notStarted(error.message));
      return;
    }
    worker.onmessage = (/** @type {MessageEvent<import('./protocol.js').FromWorker>} */ event) => {
      const m = event.data;
      if (m.type === 'progress') onProgress(m);
      else if (m.type === 'chunk') onChunk(m.bytes);
      else if (m.type === 'done' && m.unloaded) settle(notStarted(m.error));
      else if (m.type === 'done' && m.status === -1) settle((stopWorker(), m));
      else settle(m);
    };
    // The worker's script, or a module it imports, could not be loaded or run.
    worker.onerror = (event) => {
      event.preventDefault();
      settle(notStarted(event.message));
    };
    worker.postMessage(request);
  });
}
