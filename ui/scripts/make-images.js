// Draws the page's two images, public/logo.png and public/favicon.png: a "Q" ring whose tail
// is a rising arrow (money flowing up) on a rounded green square. Run: node scripts/make-images.js
import { deflateSync } from 'node:zlib';
import { writeFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

export function encodePng(size, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bit depth
  header[9] = 6; // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) {
    rows[y * (size * 4 + 1)] = 0; // no filter
    rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Colour of one point of the emblem in unit coordinates (0..1), or null outside it.
function emblem(x, y) {
  const r = 0.18;
  const cx = Math.min(Math.max(x, r), 1 - r);
  const cy = Math.min(Math.max(y, r), 1 - r);
  if (Math.hypot(x - cx, y - cy) > r) return null;
  const white = [245, 245, 240];
  const d = Math.hypot(x - 0.47, y - 0.47);
  if (d > 0.2 && d < 0.3) return white; // the ring of the Q
  // The tail: a bar from the ring's lower right towards the corner, with an arrow head.
  const t = (x - 0.6 + (y - 0.6)) / 2;
  const off = Math.abs(x - 0.6 - (y - 0.6)) / Math.SQRT2;
  if (t > 0 && t < 0.17 && off < 0.045) return white;
  const hx = x - 0.82,
    hy = y - 0.82;
  if (hx < 0.04 && hy < 0.04 && hx + hy > -0.05 && x < 0.88 && y < 0.88) return white;
  const shade = Math.round(40 * y);
  return [38, 120 - shade, 92 - shade];
}

export function drawEmblem(size, samples = 4) {
  const rgba = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let r = 0,
        g = 0,
        b = 0,
        a = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const c = emblem((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size);
          if (c) {
            r += c[0];
            g += c[1];
            b += c[2];
            a += 1;
          }
        }
      }
      const i = (py * size + px) * 4;
      if (a) {
        rgba[i] = Math.round(r / a);
        rgba[i + 1] = Math.round(g / a);
        rgba[i + 2] = Math.round(b / a);
        rgba[i + 3] = Math.round((255 * a) / (samples * samples));
      }
    }
  }
  return rgba;
}

const publicDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'public');
if (process.argv[1] === fileURLToPath(import.meta.url)) {
  writeFileSync(join(publicDir, 'logo.png'), encodePng(128, drawEmblem(128)));
  writeFileSync(join(publicDir, 'favicon.png'), encodePng(32, drawEmblem(32)));
}
