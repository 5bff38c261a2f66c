// The page's only door to the backend. In the desktop window it speaks to the bridge that the
// shell injects as window.__QUORVALE__; in browser mode (`quorvale serve`) to the HTTP bridge of
// the same origin, with the page's own event channel, menu bar and path dialog.
import { writable } from 'svelte/store';
import { CommandError } from './commandError.js';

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
  throw failureOf(response, text);
}

function failureOf(response, text) {
  if (response.status !== 422) return `HTTP ${response.status}${text ? ': ' + text : ''}`;
  // The backend's error string, sent as a JSON string; its kind in a header.
  let message = text;
  try {
    message = JSON.parse(text);
  } catch {
    /* keep the raw text */
  }
  return new CommandError(response.headers.get('X-Quorvale-Error-Kind'), String(message));
}

function undoStateOf(response) {
  const text = response.headers.get('X-Quorvale-Undo-State');
  return text ? JSON.parse(text) : null;
}

// A command in browser mode, answered as the window's bridge answers invokeReply.
async function postCommand(command, args) {
  const response = await fetch('/invoke/' + encodeURIComponent(command), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Quorvale-Token': browserToken() },
    body: JSON.stringify(args ?? {}),
  });
  const text = await response.text();
  const undo = undoStateOf(response);
  if (response.status !== 200) throw { error: failureOf(response, text), undo };
  return { answer: text === '' ? null : JSON.parse(text), undo };
}

// The window's bridge rejects with {kind, message, undo}.
async function desktopCommand(bridge, command, args) {
  try {
    return await bridge.invokeReply(command, args);
  } catch (failure) {
    if (failure && typeof failure === 'object' && 'message' in failure) {
      throw { error: new CommandError(failure.kind, failure.message), undo: failure.undo ?? null };
    }
    throw { error: failure, undo: null };
  }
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

// Told of every command once its answer is in: watcher(command, succeeded, undo), where undo
// is the undo state the backend sent beside the answer ({undo, redo, changes}), or null after
// a command that only reads.
const commandWatchers = new Set();

/** Calls watcher(command, succeeded, undo) after each command; returns a function that stops it. */
export function watchCommands(watcher) {
  commandWatchers.add(watcher);
  return () => commandWatchers.delete(watcher);
}

function commandFinished(command, succeeded, undo) {
  for (const watcher of [...commandWatchers]) watcher(command, succeeded, undo ?? null);
}

/**
 * Calls a backend command; resolves with its JSON answer, rejects with a CommandError (its
 * kind, and its message as its text) or, when the bridge itself failed, a string.
 */
export async function invoke(command, args = {}) {
  const bridge = desktopBridge();
  let reply;
  try {
    reply = bridge ? await desktopCommand(bridge, command, args) : await postCommand(command, args);
  } catch (failure) {
    const error = failure?.error ?? String(failure?.message ?? failure);
    console.log(`${command} failed:`, String(error));
    commandFinished(command, false, failure?.undo);
    throw error instanceof CommandError || typeof error === 'string' ? error : String(error?.message ?? error);
  }
  console.log(`${command} ->`, reply.answer);
  commandFinished(command, true, reply.undo);
  return reply.answer;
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
