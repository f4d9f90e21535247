// The page's service worker. On its first visit it stores every file of the site in a cache named
// after this build, and from then on it answers the site's requests from there, without asking the
// network: so the installed page opens and runs at once whatever the network does, whether it is
// down, refuses, or accepts and never answers. A build's files never change under its name, so
// the stored copy is never stale for the build it belongs to.
// Each build writes its own version below. The browser looks for a changed sw.js on every visit,
// on its own and in the background, so that a slow network never delays the page; a changed sw.js
// is a new service worker, which stores the new build's files, takes over at once and deletes the
// old ones. A page open on another build than the stored one (it carries its build's version too)
// says that a new version is ready; it opens at the next load. A tab still
// open on the old build goes on with what it has loaded.
'use strict';

/** @type {ServiceWorkerGlobalScope} */
const sw = /** @type {any} */ (self);
const kVersion = '@KESTROW_SITE_VERSION@';
const kCache = `kestrow-${kVersion}`;
// Every file of the site as built, which the build writes in.
const kFiles = ['./'].concat('@KESTROW_SITE_FILES@'.split(' '));

/**
 * Fetches a file of the build for the store; a site put up incompletely, or a core served under
 * another type than browsers run it as, is not stored, so that the page goes on asking the site
 * and works as soon as the site is mended.
 * @param {string} name
 * @returns {Promise<[string, Response]>}
 */
async function fetchForStore(name) {
  // Past the browser's HTTP cache, which may still hold the files of the build before.
  const response = await fetch(new Request(name, {cache: 'reload'}));
  const type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
  if (!response.ok || (name.endsWith('.wasm') && type !== 'application/wasm')) {
    throw new Error(`${name}: not stored (${response.status}, ${type})`);
  }
  return [name, response];
}

sw.addEventListener('install', (event) => {
  event.waitUntil(Promise.all(kFiles.map(fetchForStore))
      .then(async (responses) => {
        const cache = await caches.open(kCache);
        await Promise.all(responses.map(([name, response]) => cache.put(name, response)));
      })
      .then(() => sw.skipWaiting()));
});

// Takes over from the build before, if there was one, and tells the pages open on it which build is
// stored now (a page hears it once it has loaded, however early this comes).
sw.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const old = (await caches.keys())
        .filter((name) => name.startsWith('kestrow-') && name !== kCache);
    await Promise.all(old.map((name) => caches.delete(name)));
    await sw.clients.claim();
    if (old.length === 0) return;
    for (const client of await sw.clients.matchAll({type: 'window'})) {
      client.postMessage({type: 'kestrow-build', version: kVersion});
    }
  })());
});

/**
 * Removes the staging file `name` of the page's storage once the page's worker, stopped with the
 * page, has let go of it: tries for 30 s.
 * @param {string} name
 */
async function removeStaging(name) {
  const folder = await navigator.storage.getDirectory();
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

// A page asks which build is stored, to tell whether it is that one; a page closed during a run
// hands over its staging file, which it can no longer remove itself.
sw.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'kestrow-remove-staging' &&
      String(event.data.name).startsWith('kestrow-staging-')) {
    event.waitUntil(removeStaging(event.data.name));
  }
  if (event.data && event.data.type === 'kestrow-build?') {
    /** @type {Client} */ (event.source).postMessage({type: 'kestrow-build', version: kVersion});
  }
});

// The store first; the network only for what the store has not (nothing the page needs). The
// cache is filled only on install, so what it serves is one build.
sw.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(kCache)
      .then((cache) => cache.match(event.request, {ignoreSearch: true}))
      .then((stored) => stored || fetch(event.request)));
});
