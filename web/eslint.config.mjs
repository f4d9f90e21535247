// ESLint's recommended rules over the page's JavaScript (npm run check). The page's modules run in
// the browser; the worker's in a worker; sw.js and disk.js are classic scripts; the .mjs files are
// Node's (tools and unit tests). Beyond the recommended rules, the page keeps its functions short
// enough to hold in one's head, and its files short enough to read in a few screens.
import js from '@eslint/js';
import globals from 'globals';

export default [
  {ignores: ['node_modules/']},
  js.configs.recommended,
  {linterOptions: {reportUnusedDisableDirectives: 'error'}},
  {rules: {'max-lines-per-function': ['error', 50], 'max-lines': ['error', 300]}},
  {files: ['*.js'], languageOptions: {sourceType: 'module', globals: globals.browser}},
  {files: ['worker.js', 'core.js', 'sinks.js', 'zip.js'], languageOptions: {globals: globals.worker}},
  {files: ['sw.js'], languageOptions: {sourceType: 'script', globals: globals.serviceworker}},
  {files: ['disk.js'], languageOptions: {sourceType: 'script'}},
  {files: ['**/*.mjs'], languageOptions: {globals: globals.node}},
];
