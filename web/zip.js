// The zip of a collection's pictures, made with fflate (fflate.js, loaded before it): the members
// are stored as they are, since GIF, PNG and BMP pictures gain little or nothing from deflate, and
// written one after the other, each read from its blob only when its turn comes. What the zip
// has written so far is handed to the browser as blobs, which it may keep on disk, so that no
// copy of all the pictures is ever held in memory at once.
//
// Its entries unpack alike everywhere and only inside the folder they are unpacked in: each name
// is made of the parts the user chose, without "..", ".", empty parts or a drive letter; "\" is
// a character of a name, never a separator (the browser gives "/" between folders), and it and
// every other character that a Windows name cannot hold become "_", and a name Windows keeps for
// a device ("CON", "NUL", "COM1"...) gets "_" after it. Two names that differ only in case, which
// Windows and macOS would unpack onto one file, are told apart as "name (2).PNG". Each entry is
// marked as made on Unix, so that no unzip reads its name as MS-DOS's code page or its "\" as a
// separator; fflate marks a name that is not ASCII as UTF-8.
"use strict";

importScripts("names.js");

const unixRegularFile = (0o100644 << 16) >>> 0;  // the external attributes: -rw-r--r--

const notInWindowsNames = /[<>:"/\\|?*\u0000-\u001f]/g;
const windowsDevices = /^(CON|PRN|AUX|NUL|COM[0-9\u00b9\u00b2\u00b3]|LPT[0-9\u00b9\u00b2\u00b3])$/i;

function safePart(part) {
  let safe = part.replace(notInWindowsNames, "_").replace(/[. ]$/, "_");  // no trailing dot or space
  const stem = safe.split(".")[0];
  if (windowsDevices.test(stem.trimEnd())) safe = `${stem}_${safe.slice(stem.length)}`;
  return safe;
}

function entryName(path) {
  const parts = path.split("/").filter((part) => part !== "" && part !== "." && part !== "..");
  if (parts.length > 1 && /^[A-Za-z]:$/.test(parts[0])) parts.shift();
  return parts.length === 0 ? "_" : parts.map(safePart).join("/");
}

// "name (n).EXT": the number before the last part's extension.
function numbered(name, number) {
  const slash = name.lastIndexOf("/"), dot = name.lastIndexOf(".");
  const at = dot > slash + 1 ? dot : name.length;
  return `${name.slice(0, at)} (${number})${name.slice(at)}`;
}

// { zip: Blob, count, renamed: [{ from, to }] } for members [{ name, blob }]: `from` is the
// picture's name as the programs give it, `to` its entry where that had to differ from another's.
async function zipOf(members) {
  const parts = [];
  let pending = [];
  const zip = new fflate.Zip((error, chunk) => {
    if (error) throw error;
    pending.push(chunk);  // copied into a blob before the next member is read
  });
  const flush = () => {
    if (pending.length > 0) parts.push(new Blob(pending));
    pending = [];
  };
  const taken = new Set();  // the entries' names, case-folded
  const renamed = [];
  for (const { name, blob } of members) {
    const safe = entryName(name);
    let entry = safe;
    for (let number = 2; taken.has(foldedName(entry)); ++number) entry = numbered(safe, number);
    taken.add(foldedName(entry));
    if (entry !== safe) renamed.push({ from: name, to: entry });
    const member = new fflate.ZipPassThrough(entry);
    member.os = 3;  // Unix
    member.attrs = unixRegularFile;
    zip.add(member);
    member.push(new Uint8Array(await blob.arrayBuffer()), true);
    flush();
  }
  zip.end();
  flush();
  return { zip: new Blob(parts, { type: "application/zip" }), count: taken.size, renamed };
}
