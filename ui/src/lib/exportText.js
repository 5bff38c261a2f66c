// Handing a text the page made to the user: saved as a download, or copied. The page never
// names a path for the backend to write: the web view's download writes where its user's
// downloads go, under a name the page only suggests.

/**
 * Saves `text` as a download under a suggested file name.
 * @param {string} text
 * @param {string} fileName
 * @param {string} [type]
 */
export function saveText(text, fileName, type = 'text/csv') {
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
