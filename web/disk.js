// A page opened from a file on the disk, where the browser runs none of the page's modules
// (Chromium forbids them there), says how to serve it when Reformat is pressed, as the page does
// of any failure to start. Where the modules run (they mark the page), this script does nothing.
'use strict';

window.addEventListener('load', () => {
  if (location.protocol !== 'file:' || 'running' in document.documentElement.dataset) return;
  const form = /** @type {HTMLFormElement} */ (document.getElementById('form'));
  const file = /** @type {HTMLInputElement} */ (document.getElementById('file'));
  const start = /** @type {HTMLButtonElement} */ (document.getElementById('start'));
  const message = document.getElementById('message');
  file.addEventListener('change', () => {
    start.disabled = file.files.length === 0;
  });
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    message.textContent = 'Kestrow could not start: this page was opened from a file on the ' +
        'disk, where this browser does not let it run its scripts. Serve its folder over HTTP ' +
        'instead, for example with "python3 -m http.server --bind 127.0.0.1 --directory ' +
        'build-wasm/site 8000", and open http://127.0.0.1:8000/.';
    message.className = 'error';
    document.dispatchEvent(new CustomEvent('kestrow-done', {detail: {status: -1}}));
    start.focus();
  });
});
