// The page's side of the desktop bridge, injected at document start into the top frame.
#include "bridge_protocol.hpp"

namespace quorvale::shell {
namespace {

// Calls travel as {id, command, args-as-JSON-text} to the "invoke" channel (backend commands) or
// the "shell" channel (window facilities). The shell answers by calling settle() with the id,
// and for a command the error's kind and the undo state when it has them; a call is settled
// once, and an id it no longer knows is ignored. invoke answers the value or the error string;
// invokeReply answers {answer, undo} or rejects with {kind, message, undo}.
constexpr std::string_view kBridge = R"JS((() => {
  if (window.__QUORVALE__) return;
  const channels = window.webkit.messageHandlers;
  const pending = new Map();
  const listeners = new Map();
  let nextId = 1;

  function call(channel, command, args, replied) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject, replied: Boolean(replied) });
      try {
        const text = JSON.stringify(args === undefined ? {} : args);
        channels[channel].postMessage(JSON.stringify({ id, command: String(command), args: text }));
      } catch (error) {
        pending.delete(id);
        const message = String(error && error.message ? error.message : error);
        reject(replied ? { kind: 'failed', message, undo: null } : message);
      }
    });
  }

  function settle(id, ok, text, kind, undoText) {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    let undo = null;
    try { undo = undoText ? JSON.parse(undoText) : null; } catch (error) { undo = null; }
    const fail = (message, errorKind) => call.reject(call.replied ? { kind: errorKind || 'failed', message, undo } : message);
    if (!ok) { fail(text, kind); return; }
    let value = null;
    if (text !== '') {
      try { value = JSON.parse(text); } catch (error) { fail('The answer is not JSON: ' + error.message); return; }
    }
    call.resolve(call.replied ? { answer: value, undo } : value);
  }

  function deliverValue(event, payload) {
    const handlers = listeners.get(event);
    if (!handlers) return;
    for (const handler of [...handlers]) {
      try { handler({ event, payload }); } catch (error) { console.error('Listener of ' + event + ' failed:', error); }
    }
  }

  function deliver(event, payloadText) {
    let payload;
    try { payload = JSON.parse(payloadText); } catch (error) { payload = payloadText; }
    deliverValue(event, payload);
  }

  const bridge = {
    mode: 'desktop',
    invoke: (command, args) => call('invoke', command, args),
    invokeReply: (command, args) => call('invoke', command, args, true),
    listen(event, handler) {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = (message) => handler(message);
      listeners.get(name).add(entry);
      return () => { const set = listeners.get(name); if (set) set.delete(entry); };
    },
    // Delivered on a later turn, as an event coming back from the shell would be.
    emit(event, payload) {
      return new Promise((resolve) => setTimeout(() => { deliverValue(String(event), payload); resolve(); }, 0));
    },
    openFile: (options) => call('shell', 'openFile', {
      defaultPath: options && options.defaultPath != null ? String(options.defaultPath) : null,
      extension: options && options.extension != null ? String(options.extension) : null,
    }),
    saveFile: (options) => call('shell', 'saveFile', {
      suggestedName: options && options.suggestedName != null ? String(options.suggestedName) : null,
      contents: options && options.contents != null ? String(options.contents) : null,
    }),
    documentDir: () => call('shell', 'documentDir', {}),
    openUrl: (url) => call('shell', 'openUrl', { url: String(url) }),
  };
  /*AUTOMATION*/
  Object.defineProperty(window, '__quorvale_shell__', { value: Object.freeze({ settle, deliver }) });
  Object.defineProperty(window, '__QUORVALE__', { value: Object.freeze(bridge), enumerable: true });
})();
)JS";

// Under automation the page's console is also kept (the last 2,000 messages) so that a failed
// test can report it: WebKitWebDriver offers no console log.
constexpr std::string_view kAutomation = R"JS(const consoleKept = [];
  const keep = (level, parts) => {
    let text;
    try {
      text = parts.map((part) => (typeof part === 'string' ? part : part instanceof Error ? String(part) + (part.stack ? '\n' + part.stack : '') : JSON.stringify(part))).join(' ');
    } catch (error) {
      text = parts.map(String).join(' ');
    }
    consoleKept.push(new Date().toISOString() + ' ' + level + ' ' + text);
    if (consoleKept.length > 2000) consoleKept.shift();
  };
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[level].bind(console);
    console[level] = (...parts) => { keep(level.toUpperCase(), parts); original(...parts); };
  }
  if (typeof window.addEventListener === 'function') {
    window.addEventListener('error', (event) => keep('UNCAUGHT', [event.message, event.filename + ':' + event.lineno]));
    window.addEventListener('unhandledrejection', (event) => keep('UNHANDLED', [event.reason]));
  }
  bridge.automation = Object.freeze({
    menu: (id) => call('shell', 'menu', { id: String(id) }),
    setNextOpenFile: (path) => call('shell', 'setNextOpenFile', { path: path == null ? null : String(path) }),
    setNextSaveFile: (path) => call('shell', 'setNextSaveFile', { path: path == null ? null : String(path) }),
    shortcut: (accelerator) => call('shell', 'shortcut', { accelerator: String(accelerator) }),
    shownDialog: () => call('shell', 'shownDialog', {}),
    consoleMessages: () => consoleKept.slice(),
  });)JS";

constexpr std::string_view kMarker = "/*AUTOMATION*/";

}  // namespace

std::string bridge_script(bool automation) {
  std::string script(kBridge);
  const auto at = script.find(kMarker);
  script.replace(at, kMarker.size(), automation ? kAutomation : std::string_view{});
  return script;
}

}  // namespace quorvale::shell
