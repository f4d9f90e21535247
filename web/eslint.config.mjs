// ESLint's recommended rules over the page's JavaScript (npm run check). The page's modules run in
// the browser; the worker's in a worker; sw.js and disk.js are classic scripts; the .mjs files are
// Node's (tools and unit tests).
import js from '@eslint/js';
import globals from 'globals';

export default [
  {ignores: ['node_modules/']},
  js.configs.recommended,
  {linterOptions: {reportUnusedDisableDirectives: 'error'}},
  {files: ['*.js'], languageOptions: {sourceType: 'module', globals: globals.browser}},
  {files: ['worker.js', 'core.js', 'sinks.js', 'zip.js'], languageOptions: {globals: globals.worker}},
  {files: ['sw.js'], languageOptions: {sourceType: 'script', globals: globals.serviceworker}},
  {files: ['disk.js'], languageOptions: {sourceType: 'script'}},
  {files: ['**/*.mjs'], languageOptions: {globals: globals.node}},
];
