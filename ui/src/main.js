// The page's entry point: mounts the frame on the body.
import { mount } from 'svelte';
import App from './App.svelte';

const app = mount(App, { target: document.body });

export default app;
