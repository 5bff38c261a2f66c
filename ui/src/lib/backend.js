// The page's only door to the backend. In the desktop window it speaks to the bridge that the
// shell injects as window.__QUORVALE__; in browser mode (`quorvale serve`) to the HTTP bridge of
// the same origin, with the page's own event channel, menu bar and path dialog.
import { writable } from 'svelte/store';

const TOKEN_KEY = 'quorvale.token';

/** A request for a path that the browser-mode path dialog answers: {defaultPath, extension, resolve}. */
export const pathRequest = writable(null);

function desktopBridge() {
  return typeof window !== 'undefined' ? window.__QUORVALE__ : undefined;
}

export const mode = desktopBridge()?.mode === 'desktop' ? 'desktop' : 'browser';

// The token comes once in the address `quorvale serve` prints. It is kept for this tab, where
// reloads find it, and taken out of the address bar so it is not left in history, bookmarks or
// a shared screen.
function takeTokenFromAddress() {
  const url = new URL(window.location.href);
  const token = url.searchParams.get('token');
  if (!token) return;
  sessionStorage.setItem(TOKEN_KEY, token);
  url.searchParams.delete('token');
  history.replaceState(history.state, '', url.pathname + url.search + url.hash);
}

if (mode === 'browser' && typeof window !== 'undefined') takeTokenFromAddress();

function browserToken() {
  return sessionStorage.getItem(TOKEN_KEY) ?? '';
}

async function post(path, args) {
  const response = await fetch(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Quorvale-Token': browserToken() },
    body: JSON.stringify(args ?? {}),
  });
  const text = await response.text();
  if (response.status === 200) return text === '' ? null : JSON.parse(text);
  if (response.status === 422) {
    // The backend's error string, sent as a JSON string.
    let message = text;
    try {
      message = JSON.parse(text);
    } catch {
      /* keep the raw text */
    }
    throw String(message);
  }
  throw `HTTP ${response.status}${text ? ': ' + text : ''}`;
}

// Browser mode keeps events inside the page: emit delivers to this page's own listeners.
const listeners = new Map();

function browserListen(event, handler) {
  if (!listeners.has(event)) listeners.set(event, new Set());
  const set = listeners.get(event);
  const entry = (message) => handler(message);
  set.add(entry);
  return () => set.delete(entry);
}

function browserEmit(event, payload) {
  for (const handler of [...(listeners.get(event) ?? [])]) {
    // Delivered after the current task, as the desktop bridge does.
    setTimeout(() => handler({ event, payload }), 0);
  }
}

// Told of every command once its answer is in: watcher(command, succeeded).
const commandWatchers = new Set();

/** Calls watcher(command, succeeded) after each command; returns a function that stops it. */
export function watchCommands(watcher) {
  commandWatchers.add(watcher);
  return () => commandWatchers.delete(watcher);
}

function commandFinished(command, succeeded) {
  for (const watcher of [...commandWatchers]) watcher(command, succeeded);
}

/** Calls a backend command; resolves with its JSON answer, rejects with its error string. */
export async function invoke(command, args = {}) {
  const bridge = desktopBridge();
  try {
    const answer = bridge
      ? await bridge.invoke(command, args)
      : await post('/invoke/' + encodeURIComponent(command), args);
    console.log(`${command} ->`, answer);
    commandFinished(command, true);
    return answer;
  } catch (error) {
    console.log(`${command} failed:`, error);
    commandFinished(command, false);
    throw typeof error === 'string' ? error : String(error?.message ?? error);
  }
}

/** Calls handler({event, payload}) for every event of that name; returns a function that stops listening. */
export function listen(event, handler) {
  const logged = (message) => {
    console.log('event', event, message?.payload);
    handler(message);
  };
  const bridge = desktopBridge();
  return bridge ? bridge.listen(event, logged) : browserListen(event, logged);
}

/** Sends an event to this page's own listeners. */
export function emit(event, payload) {
  const bridge = desktopBridge();
  return bridge ? bridge.emit(event, payload) : browserEmit(event, payload);
}

/** Asks the user for one file with the given extension; resolves with its path, or null when cancelled. */
export function openFile({ defaultPath = '', extension = '' } = {}) {
  const bridge = desktopBridge();
  if (bridge) return bridge.openFile({ defaultPath, extension });
  return new Promise((resolve) => {
    pathRequest.set({
      defaultPath,
      extension,
      resolve: (path) => {
        pathRequest.set(null);
        resolve(path || null);
      },
    });
  });
}

/** The user's documents folder. */
export function documentDir() {
  const bridge = desktopBridge();
  return bridge ? bridge.documentDir() : post('/documents-dir', {});
}

/** Opens an http(s) address in the user's web browser. */
export function openUrl(url) {
  // Only web addresses: a link never runs script or opens local files.
  if (!/^https?:\/\//i.test(String(url))) return;
  const bridge = desktopBridge();
  if (bridge) return bridge.openUrl(url);
  window.open(url, '_blank', 'noopener');
}
