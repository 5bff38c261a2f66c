// Serves `virtual:mdi-icons`: only the Material Design Icons that the page's sources name
// ("mdi:close", ...), taken from the installed @iconify-json/mdi data, so the page carries
// its icons and never fetches one. A name that the icon set lacks fails the build.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const VIRTUAL = 'virtual:mdi-icons';
const RESOLVED = '\0' + VIRTUAL;
const srcDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'src');

function sourceFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(svelte|js)$/.test(name) ? [path] : [];
  });
}

export function usedIconNames(dir = srcDir) {
  const names = new Set();
  for (const file of sourceFiles(dir)) {
    for (const m of readFileSync(file, 'utf8').matchAll(/["'`]mdi:([a-z0-9]+(?:-[a-z0-9]+)*)["'`]/g)) {
      names.add(m[1]);
    }
  }
  return [...names].sort();
}

export function iconSubset(names, set = require('@iconify-json/mdi/icons.json')) {
  const subset = { prefix: set.prefix, width: set.width, height: set.height, icons: {}, aliases: {} };
  for (const name of names) {
    let current = name;
    // Follow aliases down to the icon that holds the drawing.
    while (set.aliases?.[current] && !set.icons[current]) {
      subset.aliases[current] = set.aliases[current];
      current = set.aliases[current].parent;
    }
    if (!set.icons[current]) throw new Error(`unknown icon mdi:${name}`);
    subset.icons[current] = set.icons[current];
  }
  return subset;
}

export function mdiIcons() {
  return {
    name: 'quorvale-mdi-icons',
    resolveId(id) {
      return id === VIRTUAL ? RESOLVED : null;
    },
    load(id) {
      if (id !== RESOLVED) return null;
      for (const file of sourceFiles(srcDir)) this.addWatchFile(file);
      return `export default ${JSON.stringify(iconSubset(usedIconNames()))};`;
    },
  };
}
