// Builds the page into dist/ under the fixed names that the executable embeds:
// index.html, global.css, favicon.png, logo.png, build/bundle.js, build/bundle.css, build/bundle.js.map.
import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { mdiIcons } from './scripts/mdi-icons-plugin.js';

// The bundle is a classic script: it loads the same way under the desktop window's own URI
// scheme (where module scripts would need CORS) and under http://127.0.0.1:PORT/.
function classicScript() {
  return {
    name: 'quorvale-classic-script',
    enforce: 'post',
    transformIndexHtml(html) {
      return html.replace(
        /<script type="module" crossorigin src="([^"]+)"><\/script>/,
        '<script defer src="$1"></script>',
      ).replace(/ crossorigin/g, '');
    },
  };
}

export default defineConfig({
  base: './',
  plugins: [svelte(), mdiIcons(), classicScript()],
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
