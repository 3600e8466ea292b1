// Script files from the computer may be code page 936 (as the desktop program writes
// them) or UTF-8; downloads are code page 936 where every character fits, as the desktop
// program writes new scripts, and UTF-8 with a byte-order mark otherwise.

export function decodeScript(bytes) {
  let start = 0;
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) start = 3;
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes.subarray(start));
  } catch {
    return new TextDecoder('gbk').decode(bytes);
  }
}

let gbkTable = null;

// The code page 936 bytes of every character it holds, built once from the browser's own
// decoder.
function gbkEncoder() {
  if (gbkTable) return gbkTable;
  const pairs = [];
  for (let lead = 0x81; lead <= 0xfe; lead++) {
    for (let trail = 0x40; trail <= 0xfe; trail++) if (trail !== 0x7f) pairs.push(lead, trail);
  }
  const decoded = Array.from(new TextDecoder('gbk').decode(new Uint8Array(pairs)));
  gbkTable = new Map();
  // Every pair decodes to one character; an undefined pair decodes to U+FFFD.
  if (decoded.length === pairs.length / 2) {
    decoded.forEach((c, i) => { if (c !== '\ufffd' && !gbkTable.has(c)) gbkTable.set(c, (pairs[2 * i] << 8) | pairs[2 * i + 1]); });
  }
  return gbkTable;
}

// The text in code page 936, or null when a character does not fit.
export function encodeGbk(text) {
  const table = gbkEncoder();
  const bytes = [];
  for (const c of text) {
    const code = c.codePointAt(0);
    if (code < 0x80) {
      bytes.push(code);
    } else {
      const pair = table.get(c);
      if (pair === undefined) return null;
      bytes.push(pair >> 8, pair & 0xff);
    }
  }
  return new Uint8Array(bytes);
}

export function encodeForDownload(text) {
  const crlf = text.replace(/\r?\n/g, '\r\n');
  const gbk = encodeGbk(crlf);
  if (gbk) return gbk;
  const utf8 = new TextEncoder().encode(crlf);
  const withMark = new Uint8Array(utf8.length + 3);
  withMark.set([0xef, 0xbb, 0xbf]);
  withMark.set(utf8, 3);
  return withMark;
}

// A share link holds the script itself, in the part after "#" that no server ever sees:
// "#code=" and the UTF-8 text in base64url.
export function shareFragment(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return `#code=${btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')}`;
}

// The script of a share link's fragment, or null.
export function codeFromFragment(fragment) {
  const match = /^#code=([A-Za-z0-9_-]*)$/.exec(fragment);
  if (!match) return null;
  try {
    const binary = atob(match[1].replace(/-/g, '+').replace(/_/g, '/'));
    return new TextDecoder('utf-8', { fatal: true }).decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
  } catch {
    return null;
  }
}
