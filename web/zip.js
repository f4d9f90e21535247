// The zip of a set of files, made in the worker by fflate (which ships with the site): each result
// is compressed as it is made and, once it is whole, added to the zip, so that a file that fails
// midway leaves nothing of itself there.
import {blobSink, chunker} from './sinks.js';

/** @typedef {typeof import('fflate')} Fflate */

/** fflate's fastest compression: PGN text still shrinks severalfold. */
const kZipLevel = 1;
/** Bytes handed to the compressor at a time, the size it works in. */
const kZipPiece = 64 * 1024;

/**
 * A zip being made: `add` takes a finished entry, `end` closes the zip and resolves it to a Blob.
 * @param {Fflate} fflate
 */
export function newZip(fflate) {
  const out = chunker(blobSink('application/zip'));
  /** @type {Error | null} */
  let failure = null;
  const archive = new fflate.Zip((error, bytes) => {
    if (error) failure = failure || error;
    else out.write(bytes);
  });
  return {
    /**
     * Adds an entry whose compressed pieces `held` were kept back: fflate's streaming zip takes
     * them through the entry's data callback, as a compressor of its own would hand them over.
     * @param {import('fflate').ZipDeflate} entry
     * @param {import('./sinks.js').Bytes[]} held
     */
    add(entry, held) {
      archive.add(entry);
      held.forEach((bytes, i) => entry.ondata(null, bytes, i === held.length - 1));
      if (failure) throw failure;
    },
    /** @returns {Blob | null} */
    end() {
      archive.end();
      return failure ? null : /** @type {Blob} */ (out.end());
    },
  };
}

/**
 * One result of the zip, at `path`, compressed as it comes and held (compressed) until it ends;
 * only then is it added to the zip that `zip()` gives.
 * @param {Fflate} fflate
 * @param {string} path
 * @param {() => ReturnType<typeof newZip>} zip
 * @returns {import('./sinks.js').Sink}
 */
export function zipEntrySink(fflate, path, zip) {
  const entry = new fflate.ZipDeflate(path, {level: kZipLevel});
  /** @type {import('./sinks.js').Bytes[]} */
  const held = [];
  entry.ondata = (error, bytes) => {
    if (error) throw error;
    held.push(bytes);
  };
  const push = (/** @type {Uint8Array} */ bytes, /** @type {boolean} */ final) => {
    for (let at = 0; at < bytes.length; at += kZipPiece) {
      entry.push(bytes.subarray(at, Math.min(bytes.length, at + kZipPiece)), false);
    }
    if (final) entry.push(new Uint8Array(0), true);
  };
  return {
    take: (chunk) => push(chunk, false),
    end(last) {
      push(last, true);
      zip().add(entry, held);
      return null;
    },
  };
}
