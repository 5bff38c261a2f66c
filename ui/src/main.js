// The page's entry point: mounts the frame on the body.
import { mount } from 'svelte';
import App from './App.svelte';
import './stores/contrast.js'; // the Higher contrast setting applies from the first drawing

// The column index.html draws until the script runs gives way to the page's own frame.
document.querySelector('.boot-frame')?.remove();
const app = mount(App, { target: document.body });

export default app;
