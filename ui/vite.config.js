// Builds the page into dist/ under names that stay the same from build to build, all of which the
// executable embeds: index.html, global.css, favicon.png, logo.png, build/bundle.js (the frame and
// the first screens), build/bundle.css, and one build/NAME.js per screen loaded later (with their
// source maps).
import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { mdiIcons } from './scripts/mdi-icons-plugin.js';

const REQUIRED = [
  'build/bundle.css',
  'build/bundle.js',
  'build/bundle.js.map',
  'favicon.png',
  'global.css',
  'index.html',
  'logo.png',
];
// The later screens' scripts and their maps, named after the module they start from.
const CHUNK = /^build\/[A-Za-z][A-Za-z0-9_-]*\.js(\.map)?$/;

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
      // Anything else (a hashed asset, an image beside the styles) would be a name that changes
      // from build to build, or a file the page asks for under a name it was not built with.
      const files = listFiles(outDir).sort();
      const missing = REQUIRED.filter((file) => !files.includes(file));
      const unexpected = files.filter((file) => !REQUIRED.includes(file) && !CHUNK.test(file));
      if (missing.length > 0 || unexpected.length > 0) {
        throw new Error(
          `the page build wrote ${files.join(', ')}; it must write ${REQUIRED.join(', ')} and screens' scripts build/NAME.js`,
        );
      }
    },
  };
}

// The scripts are modules: the screens after the first load when first shown, so the window's
// first screen waits only for the frame's own script. The page's scheme is registered secure and
// CORS-enabled in the window, so module scripts load there as from a server.
function plainModuleScript() {
  return {
    name: 'quorvale-module-script',
    enforce: 'post',
    transformIndexHtml(html) {
      return html.replace(/ crossorigin/g, '');
    },
  };
}

export default defineConfig({
  base: './',
  plugins: [svelte(), mdiIcons(), plainModuleScript(), fixedOutput()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: true,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    rollupOptions: {
      output: {
        format: 'es',
        entryFileNames: 'build/bundle.js',
        chunkFileNames: 'build/[name].js',
        assetFileNames: (info) => {
          const name = info.names?.[0] ?? info.name ?? '';
          return name.endsWith('.css') ? 'build/bundle.css' : 'build/[name][extname]';
        },
      },
    },
  },
});
