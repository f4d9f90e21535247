// The page keeps its files in the browser (sw.js), so that it opens and runs whatever the network
// does. When the stored build is another than this page's (a new one was found), the page says
// that it is there, for the next load.
import {update} from './state.js';

/** Registers the service worker, and listens for a new build. */
export function watchForUpdates() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  const build = /** @type {HTMLMetaElement} */ (document.querySelector('meta[name="kestrow-build"]')).content;
  navigator.serviceWorker.addEventListener('message', (event) => {
    const m = event.data || {};
    if (m.type === 'kestrow-build' && m.version !== build) update({update: true});
  });
  // The newest service worker that is active is asked, at the start and whenever another takes
  // over: the one that served the page may have been replaced before the page was ready to hear.
  const ask = () => navigator.serviceWorker.ready.then((registration) => {
    if (registration.active) registration.active.postMessage({type: 'kestrow-build?'});
  });
  navigator.serviceWorker.addEventListener('controllerchange', ask);
  navigator.serviceWorker.ready.then((registration) => {
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      if (!worker) return;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'activated') ask();
      });
    });
  });
  ask();
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
