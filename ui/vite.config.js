// Builds the page into dist/ under the fixed names that the executable embeds:
// index.html, global.css, favicon.png, logo.png, build/bundle.js, build/bundle.css, build/bundle.js.map.
import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { mdiIcons } from './scripts/mdi-icons-plugin.js';

// Exactly the files the executable embeds; anything else (a hashed asset, a second chunk)
// fails the build rather than going missing from the window.
const EMBEDDED = [
  'build/bundle.css',
  'build/bundle.js',
  'build/bundle.js.map',
  'favicon.png',
  'global.css',
  'index.html',
  'logo.png',
];

function listFiles(dir, prefix = '') {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? listFiles(path, `${prefix}${name}/`) : [`${prefix}${name}`];
  });
}

function fixedOutput() {
  let outDir;
  return {
    name: 'quorvale-fixed-output',
    apply: 'build',
    configResolved(config) {
      outDir = join(config.root, config.build.outDir);
    },
    closeBundle() {
      const files = listFiles(outDir).sort();
      if (JSON.stringify(files) !== JSON.stringify(EMBEDDED)) {
        throw new Error(
          `the page build wrote ${files.join(', ')}; the executable embeds exactly ${EMBEDDED.join(', ')}`,
        );
      }
    },
  };
}

// The bundle is a classic script: it loads the same way under the desktop window's own URI
// scheme (where module scripts would need CORS) and under http://127.0.0.1:PORT/.
function classicScript() {
  return {
    name: 'quorvale-classic-script',
    enforce: 'post',
    transformIndexHtml(html) {
      return html
        .replace(/<script type="module" crossorigin src="([^"]+)"><\/script>/, '<script defer src="$1"></script>')
        .replace(/ crossorigin/g, '');
    },
  };
}

export default defineConfig({
  base: './',
  plugins: [svelte(), mdiIcons(), classicScript(), fixedOutput()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: true,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    rollupOptions: {
      output: {
        format: 'iife',
        entryFileNames: 'build/bundle.js',
        assetFileNames: (info) => {
          const name = info.names?.[0] ?? info.name ?? '';
          return name.endsWith('.css') ? 'build/bundle.css' : 'build/[name][extname]';
        },
      },
    },
  },
});
