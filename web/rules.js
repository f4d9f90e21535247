// The page's pure rules, with nothing of the browser in them: sizes in words, the names of the
// results, which files are PGN, how a result's bytes become text, and the limits of Print and
// Copy. The unit tests in web/test/ hold them.

/** Lines of a result shown under "The first lines". */
export const kPreviewLines = 40;
/** From this size on, a result held in memory is worth a word of warning. */
export const kLargeFile = 1e9;
/**
 * The most of a result, in bytes, that the page prints or copies. How many pages it prints to is
 * not known beforehand: every game begins a page, so it depends on the games more than the bytes.
 */
export const kTextLimit = 2e6;

/**
 * A size in the page's words; a no-break space keeps a number and its unit on one line.
 * @param {number} bytes
 * @returns {string}
 */
export function size(bytes) {
  if (bytes < 1000) return `${bytes}\u00a0bytes`;
  if (bytes < 1e6) return `${(bytes / 1e3).toFixed(1)}\u00a0kB`;
  if (bytes < 1e9) return `${(bytes / 1e6).toFixed(1)}\u00a0MB`;
  return `${(bytes / 1e9).toFixed(2)}\u00a0GB`;
}

/**
 * "1 file", "2 files".
 * @param {number} count
 * @param {string} word
 */
export function plural(count, word) {
  return `${count} ${word}${count === 1 ? '' : 's'}`;
}

/**
 * Whether a name is a PGN file's, by its ending in any case.
 * @param {string} name
 */
export function isPgn(name) {
  return /\.pgn$/i.test(name);
}

/**
 * The result's name for an input's: NAME.pgn gives NAME.out.pgn, a name without the ending gets it
 * added, and the `n`th of one name (from 2 on) is "NAME (n).out.pgn".
 * @param {string} name
 * @param {number} [n]
 */
export function outputName(name, n = 1) {
  return `${name.replace(/\.pgn$/i, '')}${n > 1 ? ` (${n})` : ''}.out.pgn`;
}

/**
 * The paths of the results of `paths`, in order: each named by outputName under the folders it was
 * found in, two of the same name (in any case: Windows' folders ignore it) kept apart by a number.
 * @param {string[]} paths
 * @returns {string[]}
 */
export function resultPaths(paths) {
  const taken = new Set();
  return paths.map((path) => {
    let name = outputName(path);
    for (let n = 2; taken.has(name.toLowerCase()); n++) name = outputName(path, n);
    taken.add(name.toLowerCase());
    return name;
  });
}

/**
 * How the page names each of `paths` in its messages: by its path, and where two paths are the
 * same in all but case (two files of one name from different folders), by its place in the set.
 * @param {string[]} paths
 * @returns {string[]}
 */
export function labels(paths) {
  const seen = new Map();
  for (const path of paths) seen.set(path.toLowerCase(), (seen.get(path.toLowerCase()) || 0) + 1);
  return paths.map((path, i) => seen.get(path.toLowerCase()) > 1 ? `${path} (file ${i + 1})` : path);
}

/**
 * @template {{path: string}} T
 * @typedef {object} Choice
 * @property {T[]} list  the files, sorted by path, each path under `folder` when there is one
 * @property {string | null} folder  the one folder they all came from, if they did
 */

/**
 * A choice of files as the page takes it: files that all come from one folder are named under it,
 * and the list is sorted by path, numbers in it by their value.
 * @template {{path: string}} T
 * @param {T[]} list
 * @returns {Choice<T>}
 */
export function takeChoice(list) {
  const top = list.length > 0 && list.every(({path}) => path.includes('/')) ?
    list[0].path.split('/')[0] : null;
  let folder = null;
  if (top && list.every(({path}) => path.startsWith(`${top}/`))) {
    folder = top;
    list = list.map((item) => ({...item, path: item.path.slice(top.length + 1)}));
  }
  const sorted = [...list].sort((a, b) => a.path.localeCompare(b.path, undefined, {numeric: true}));
  return {list: sorted, folder};
}

/**
 * The bytes of a result as the page shows, prints and copies it: UTF-8 where they are, else the
 * Windows code page that PGN files from Windows programs are written in; lines end with LF.
 * @param {Uint8Array} bytes
 * @returns {string}
 */
export function toText(bytes) {
  let text;
  try {
    text = new TextDecoder('utf-8', {fatal: true}).decode(bytes);
  } catch {
    text = new TextDecoder('windows-1252').decode(bytes);
  }
  return text.replace(/\r\n/g, '\n');
}

/**
 * The first `kPreviewLines` lines of a text.
 * @param {string} text
 */
export function firstLines(text) {
  return text.split('\n').slice(0, kPreviewLines).join('\n');
}

/**
 * Whether results, all kept whole (none null) and `total` bytes in all, may be printed and copied.
 * @param {(Uint8Array | null)[]} kept
 * @param {number} total
 */
export function canOfferText(kept, total) {
  return kept.length > 0 && kept.every((bytes) => bytes !== null) && total <= kTextLimit;
}

/**
 * A result's text cut into its games, each beginning with the line `separator` that opens every
 * game; the lines before the first game (the banner) go with the first game.
 * @param {string} text
 * @param {string} separator
 * @returns {string[]}
 */
export function splitGames(text, separator) {
  const escaped = separator.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const games = text.split(new RegExp(`\n(?=${escaped}\n)`));
  if (games.length > 1 && !games[0].startsWith(separator)) {
    games.splice(0, 2, `${games[0]}\n${games[1]}`);
  }
  return games;
}

/**
 * What Copy puts on the clipboard: a result as it is; several, each on lines of its own under a
 * line "==> NAME <==" that names its file.
 * @param {string[]} texts
 * @param {string[]} names
 */
export function copyText(texts, names) {
  if (texts.length === 1) return texts[0];
  return texts.map((text, i) => `==> ${names[i]} <==\n${text}${text.endsWith('\n') ? '' : '\n'}`)
      .join('\n');
}
