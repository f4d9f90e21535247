// The worker's output: bytes gathered into chunks of one size whatever the sizes of the writes, each
// chunk handed to its sink whole and never touched again, and the sinks' results.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {blobSink, chunker, head, prefix, stagingSink} from '../sinks.js';

const bytes = (count, from = 0) => Uint8Array.from({length: count}, (_, i) => (from + i) & 0xff);

// A sink that records the chunks it is handed, as they were when handed and as they are at the end;
// it keeps them, or copies them as a Blob does.
function recorder(keepsChunks) {
  const taken = [];
  return {
    taken,
    keepsChunks,
    take: (chunk) => taken.push({chunk, copy: chunk.slice()}),
    end: (last) => (taken.push({chunk: last, copy: last.slice(), last: true}), null),
  };
}

test('writes of any size become full chunks and one short last chunk, in order', () => {
  for (const keepsChunks of [true, false]) {
    for (const sizes of [[512, 512, 512, 512, 100], [1], [9, 9, 9], [4096], []]) {
      const sink = recorder(keepsChunks);
      const out = chunker(sink, 1024);
      let total = 0;
      for (const count of sizes) {
        out.write(bytes(count, total));
        total += count;
      }
      out.end();
      const chunks = sink.taken.map(({copy}) => copy);
      assert.ok(chunks.slice(0, -1).every((chunk) => chunk.length === 1024), `${sizes}: full chunks`);
      assert.equal(chunks.at(-1).length, total % 1024, `${sizes}: the last chunk`);
      assert.ok(sink.taken.at(-1).last);
      assert.deepEqual(Buffer.concat(chunks), Buffer.from(bytes(total)), `${sizes}: the bytes`);
      if (!keepsChunks) continue;
      // A chunk that the sink keeps is its own: later writes never change it.
      for (const {chunk, copy} of sink.taken) assert.deepEqual(chunk, copy);
    }
  }
});

test('a Blob sink gives the bytes written, under its type', async () => {
  const out = chunker(blobSink('application/x-chess-pgn'), 1000);
  out.write(bytes(2500));
  const blob = out.end();
  assert.equal(blob.type, 'application/x-chess-pgn');
  assert.deepEqual(new Uint8Array(await blob.arrayBuffer()), bytes(2500));
});

test('a staging file is written in order, however little each write takes, and fails when full', () => {
  const file = {data: [], flushed: false, room: Infinity,
    write(chunk, {at}) {
      assert.equal(at, this.data.length, 'each write goes on from the last');
      const count = Math.min(chunk.length, 300, this.room);
      this.data.push(...chunk.subarray(0, count));
      this.room -= count;
      return count;
    },
    flush() {
      this.flushed = true;
    }};
  const out = chunker(stagingSink(file), 1000);
  out.write(bytes(2345));
  assert.equal(out.end(), 2345, 'the bytes written');
  assert.deepEqual(Uint8Array.from(file.data), bytes(2345));
  assert.ok(file.flushed);
  const full = chunker(stagingSink({...file, data: [], room: 500}), 1000);
  assert.throws(() => full.write(bytes(1000)), /storage took no more/);
});

test('the kept text is all of the result or nothing; the preview is its first bytes', () => {
  const text = head(1000);
  const preview = prefix(700);
  for (let i = 0; i < 4; i++) {
    text.write(bytes(250, 250 * i));
    preview.write(bytes(250, 250 * i));
  }
  assert.deepEqual(text.bytes(), bytes(1000), 'up to the limit: all of it');
  assert.deepEqual(preview.bytes(), bytes(700));
  text.write(bytes(1));
  assert.equal(text.bytes(), null, 'past the limit: nothing');
});
