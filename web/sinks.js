// Where the worker's output goes. The core writes 512 bytes at a time; a chunker gathers them into
// large chunks and hands each, whole, to a sink, which copies it or, if it says so, keeps it:
//  - blobSink: parts of a Blob, the result kept as a download (and the set's zip);
//  - pageSink: messages to the page, which writes them to the file the user chose;
//  - stagingSink: the staging file, written at once, synchronously, in the browser's own storage;
//  - zipEntrySink: one result of the set's zip, compressed as it comes (zip.js).
// To add a sink, write a function that returns a Sink, and pick it in the worker's `sinkFor`.

/** @typedef {Uint8Array<ArrayBuffer>} Bytes  bytes of the worker's own memory */

/**
 * @typedef {object} Sink
 * @property {(chunk: Bytes) => void} take  takes a full chunk: copies it, as the chunker fills the
 *   same chunk again, unless it keeps it
 * @property {boolean} [keepsChunks]  the sink keeps the chunks it takes: each chunk is a new one
 * @property {(last: Bytes) => (Blob | number | null)} end  takes the last chunk, short or
 *   empty, and ends the output: a Blob sink's result, a staging file's bytes, else null
 */

/** Bytes gathered into one chunk. */
export const kChunkSize = 8 * 1024 * 1024;

/**
 * Gathers bytes into chunks of `chunkSize` for `sink`.
 * @param {Sink} sink
 * @param {number} [chunkSize]
 */
export function chunker(sink, chunkSize = kChunkSize) {
  /** @type {Bytes} */
  let chunk = new Uint8Array(chunkSize);
  let used = 0;
  return {
    /** @param {Uint8Array} bytes */
    write(bytes) {
      for (let at = 0; at < bytes.length;) {
        const count = Math.min(bytes.length - at, chunkSize - used);
        chunk.set(bytes.subarray(at, at + count), used);
        used += count;
        at += count;
        if (used === chunkSize) {
          sink.take(chunk);
          // A chunk filled again costs nothing new; a new one costs the system fresh pages.
          if (sink.keepsChunks) chunk = new Uint8Array(chunkSize);
          used = 0;
        }
      }
    },
    end() {
      const last = chunk.subarray(0, used);
      chunk = null;
      return sink.end(last);
    },
  };
}

/**
 * A Blob of type `type`, a part for each chunk.
 * @param {string} type
 * @returns {Sink}
 */
export function blobSink(type) {
  /** @type {Blob[]} */
  const parts = [];
  return {
    take(chunk) {
      parts.push(new Blob([chunk]));
    },
    end(last) {
      if (last.length > 0) parts.push(new Blob([last]));
      return new Blob(parts, {type});
    },
  };
}

/**
 * Chunks to the page, through `post` (the worker's postMessage, handing the chunk's buffer over).
 * @param {(message: import('./protocol.js').Chunk, transfer: Transferable[]) => void} post
 * @returns {Sink}
 */
export function pageSink(post) {
  const send = (/** @type {Bytes} */ bytes) => post({type: 'chunk', bytes}, [bytes.buffer]);
  return {
    take: send,
    keepsChunks: true,  // its buffer is handed over to the page
    end(last) {
      if (last.length > 0) send(last.slice());
      return null;
    },
  };
}

/**
 * @typedef {object} SyncFile  the part of a FileSystemSyncAccessHandle that a staging file uses
 * @property {(bytes: Uint8Array, options: {at: number}) => number} write
 * @property {() => void} flush
 */

/**
 * The staging file `file`, written from its start.
 * @param {SyncFile} file
 * @returns {Sink}
 */
export function stagingSink(file) {
  let written = 0;
  const save = (/** @type {Uint8Array} */ bytes) => {
    for (let at = 0; at < bytes.length;) {
      const count = file.write(bytes.subarray(at), {at: written + at});
      if (count <= 0) throw new Error('the browser\'s storage took no more');
      at += count;
    }
    written += bytes.length;
  };
  return {
    take: save,
    end(last) {
      save(last);
      file.flush();
      return written;
    },
  };
}

/**
 * The first `limit` bytes of what is written, as long as they are all of it: `bytes()` is null
 * once more was written. Its store grows as bytes come, so a small result takes little memory.
 * @param {number} limit
 */
export function head(limit) {
  let kept = new Uint8Array(Math.min(limit, 64 * 1024));
  let total = 0;
  return {
    /** @param {Uint8Array} bytes */
    write(bytes) {
      if (kept && total + bytes.length <= limit) {
        if (total + bytes.length > kept.length) {
          const grown = new Uint8Array(Math.min(limit, 2 * (total + bytes.length)));
          grown.set(kept.subarray(0, total));
          kept = grown;
        }
        kept.set(bytes, total);
      } else {
        kept = null;
      }
      total += bytes.length;
    },
    /** @returns {Uint8Array | null} */
    bytes() {
      return kept && kept.slice(0, total);
    },
  };
}

/**
 * The first `limit` bytes of what is written, however much more comes.
 * @param {number} limit
 */
export function prefix(limit) {
  const kept = new Uint8Array(limit);
  let used = 0;
  return {
    /** @param {Uint8Array} bytes */
    write(bytes) {
      if (used === limit) return;
      const count = Math.min(limit - used, bytes.length);
      kept.set(bytes.subarray(0, count), used);
      used += count;
    },
    bytes() {
      return kept.slice(0, used);
    },
  };
}
