// Where the page's time goes, for one file kept as a download, in headless Chromium: the worker's
// JavaScript and WebAssembly sampled by Chromium's own profiler (every 50 µs) during one run of
// realistic PGN, after a small run that starts the worker. Prints the run's time and its samples
// grouped: the core's WebAssembly; Emscripten's file-system layer that the core's 512-byte reads
// and writes go through (Kestrow.js) and the page's device functions (worker.js); reading the
// File's slices; gathering the output into chunks and keeping its first bytes (sinks.js); the
// Blob; the garbage collector; the rest. Each function's share follows, for a closer look.
//   KESTROW_SITE=build-wasm/site node bench/web-profile.mjs   (BENCH_WEB_MB=200 by default)
import {mkdtempSync, rmSync} from 'node:fs';
import {join} from 'node:path';
import {openPage, runEnd, serve, startBrowser, watchRun, writeGames} from '../tests/web/harness.mjs';

const mb = Number(process.env.BENCH_WEB_MB || 200);
const scratch = mkdtempSync(join(process.env.TMPDIR || '/var/tmp', 'kestrow-web-profile-'));

// The group of a sampled function, by where it comes from.
function group({functionName: name, url}) {
  const file = url.split('/').pop();
  if (url.includes('.wasm') || url.startsWith('wasm')) return 'the core (WebAssembly)';
  if (file === 'Kestrow.js') return '512-byte calls: Emscripten\'s file-system layer';
  if ((file === 'worker.js' && name === 'refill') || (!file && ['readAsArrayBuffer', 'slice']
      .includes(name))) {
    return 'reading the slices';
  }
  if (name === 'wasm-to-js') return '512-byte calls: from WebAssembly to JavaScript';
  if (file === 'worker.js' && name === 'read') return '512-byte calls: the input device';
  if (file === 'worker.js' && name === 'write') return '512-byte calls: the output device';
  if ((file === 'sinks.js' && ['take', 'end'].includes(name)) || (!file && name === 'Blob')) {
    return 'the Blob';
  }
  if (file === 'sinks.js') return 'gathering the output (chunks, preview, text)';
  if (name === '(garbage collector)') return 'garbage collector';
  if (name === '(idle)') return 'idle';
  return `other: ${name || '(anonymous)'} ${file}`;
}

function summarize(profile) {
  const self = new Map(profile.nodes.map((node) => [node.id, 0]));
  profile.samples.forEach((id, i) => self.set(id, self.get(id) + profile.timeDeltas[i]));
  const groups = new Map();
  const functions = new Map();
  for (const node of profile.nodes) {
    const us = self.get(node.id);
    const key = group(node.callFrame);
    groups.set(key, (groups.get(key) || 0) + us);
    const name = `${node.callFrame.functionName || '(anonymous)'} ${node.callFrame.url.split('/').pop()}`;
    functions.set(name, (functions.get(name) || 0) + us);
  }
  const total = [...groups.values()].reduce((a, b) => a + b, 0);
  const lines = (map, count) => [...map].sort((a, b) => b[1] - a[1]).slice(0, count)
      .map(([name, us]) => `${(us / 1e6).toFixed(3).padStart(8)} s ${(100 * us / total).toFixed(1).padStart(5)} %  ${name}`);
  return [...lines(groups, 20), '', 'functions:', ...lines(functions, 25)].join('\n');
}

const {server, url} = await serve();
const session = await startBrowser();
try {
  const small = join(scratch, 'small.pgn');
  const big = join(scratch, 'big.pgn');
  writeGames(small, 1e5);
  writeGames(big, mb * 1e6);
  const page = await openPage(session, url);
  const input = await page.$('#file');
  await input.uploadFile(small);
  await page.click('#start');
  await runEnd(page);
  const cdp = page.workers()[0].client;
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', {interval: 50});
  await input.uploadFile(big);
  await watchRun(page);
  await cdp.send('Profiler.start');
  const started = Date.now();
  await page.click('#start');
  const end = await runEnd(page, 600);
  const seconds = (Date.now() - started) / 1000;
  const {profile} = await cdp.send('Profiler.stop');
  console.log(`${mb} MB kept as a download: ${seconds.toFixed(2)} s, status ${end.status}`);
  console.log(summarize(profile));
} finally {
  await session.close();
  server.close();
  rmSync(scratch, {recursive: true, force: true});
}
