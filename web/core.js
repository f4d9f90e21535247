// The worker's way to the core and to fflate, which it loads when a run first needs them. The core
// (Kestrow.wasm) is compiled once, and every run instantiates it anew; when it cannot be fetched or
// compiled, the run fails with the reason, and the next run tries again.

/**
 * The core's instance, as Kestrow.js makes it: its file system and its command line.
 * @typedef {{FS: any, callMain: (args: string[]) => number}} Core
 */

/** @type {Promise<WebAssembly.Module> | null} */
let compiled = null;
/** @type {Promise<(options: object) => Promise<Core>> | null} */
let factory = null;

/** A file the worker needs that did not load. */
export class Unloaded extends Error {}

// Loaded by address, not by name, so that the site's own copies are what runs.
const load = (/** @type {string} */ name) => import(new URL(name, import.meta.url).href)
    .catch((/** @type {Error} */ error) => {
      throw new Unloaded(`${name}: ${error.message}`);
    });

/** fflate, the zip library that ships with the site. */
export function loadFflate() {
  return /** @type {Promise<typeof import('fflate')>} */ (load('fflate.js'));
}

async function compileCore() {
  let response;
  try {
    response = await fetch('Kestrow.wasm');
  } catch {
    throw new Error('the page could not load its core, Kestrow.wasm: the network could not be ' +
        'reached. Reload the page to try again.');
  }
  if (!response.ok) {
    throw new Error('the page could not load its core, Kestrow.wasm: the site answered ' +
        `${response.status} ${response.statusText}. The site may be incomplete.`);
  }
  const type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
  if (type !== 'application/wasm') {
    throw new Error(`the site serves Kestrow.wasm as "${type || 'no type'}", and browsers run ` +
        'it only as application/wasm. The host must serve .wasm files under that type.');
  }
  return WebAssembly.compileStreaming(response);
}

/**
 * A fresh instance of the core, ready for its command line.
 * @returns {Promise<Core>}
 */
export async function newCore() {
  factory = factory || load('Kestrow.js').then((module) => module.default);
  compiled = compiled || compileCore();
  let module;
  let create;
  try {
    [create, module] = await Promise.all([factory, compiled]);
  } catch (error) {
    compiled = factory = null;
    throw error;
  }
  return create({
    noInitialRun: true,
    print() {},
    printErr() {},
    instantiateWasm(/** @type {WebAssembly.Imports} */ imports,
        /** @type {(instance: WebAssembly.Instance) => void} */ receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
      return {};
    },
  });
}
