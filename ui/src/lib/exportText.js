// Handing a text the page made to the user: saved as a file, or copied. The page never names a
// path to write: it only suggests a file name, and the window's save dialog or the browser's
// download puts the file where the user chooses.

/**
 * Saves `text` under a suggested file name: through the window's save dialog, or in a browser
 * as a download. Resolves with true once saved, false when the user cancelled.
 * @param {string} text
 * @param {string} fileName
 * @param {string} [type]
 */
export async function saveText(text, fileName, type = 'text/csv') {
  const bridge = typeof window !== 'undefined' ? window.__QUORVALE__ : undefined;
  if (bridge) return (await bridge.saveFile({ suggestedName: fileName, contents: text })) !== null;
  const url = URL.createObjectURL(new Blob([text], { type: `${type};charset=utf-8` }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  // Revoked later: the download reads the address after this turn.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
  return true;
}

/** Copies `text` to the clipboard; the older selection copy serves where the API is refused. */
export async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.append(area);
    area.select();
    let copied = false;
    try {
      copied = document.execCommand('copy');
    } catch {
      copied = false;
    }
    area.remove();
    return copied;
  }
}
