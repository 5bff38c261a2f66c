// The page's entry point: mounts the frame on the body.
import { mount } from 'svelte';
import App from './App.svelte';
import './stores/contrast.js'; // the Higher contrast setting applies from the first drawing

const app = mount(App, { target: document.body });

export default app;
