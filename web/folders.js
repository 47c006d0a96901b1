// The files of a choice or a drop, each with its path as the browser gives it: the chosen or
// dropped folder's own name first ("COLL/GAMES/SHOT01.GLT"), a lone file by its name alone. In a
// folder, a file is taken when it begins with the capture signature, whatever its name, or when
// its name ends in ".GLT" (then the programs refuse it if it is no capture); any other file of a
// folder is left out, unread beyond its first two bytes.
"use strict";

const captureSignature = "QZ";

function namedCapture(path) {
  return path.toUpperCase().endsWith(".GLT");
}

async function beginsAsCapture(file) {
  if (file === null) return true;  // could not be had: taken, for the programs' line
  try {
    const start = new Uint8Array(await file.slice(0, captureSignature.length).arrayBuffer());
    return String.fromCharCode(...start) === captureSignature;
  } catch {
    return true;  // unreadable: taken, so that the programs say that it could not be opened
  }
}

// The files of a folder that are converted, in the order of their paths, as the programs take
// a folder's files in name order.
async function capturesOfFolder(found) {
  const taken = await Promise.all(found.map(async ({ file, path }) =>
      namedCapture(path) || await beginsAsCapture(file)));
  return found.filter((_, i) => taken[i]).sort((a, b) => (a.path < b.path ? -1 : a.path > b.path));
}

// What the folder input gives: every file of the folder and its subfolders.
function capturesOfFolderInput(files) {
  return capturesOfFolder([...files].map((file) => ({ file, path: file.webkitRelativePath || file.name })));
}

function entriesOf(folder) {  // every entry of a folder: readEntries gives them in batches
  const reader = folder.createReader();
  const all = [];
  return new Promise((resolve, reject) => {
    const next = () => reader.readEntries((batch) => {
      if (batch.length === 0) return resolve(all);
      all.push(...batch);
      next();
    }, reject);
    next();
  });
}

function fileOf(entry) {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

// A folder that cannot be listed stands for itself, so that the programs say that they could not
// open it, as they say of a folder whose files cannot be listed.
async function filesUnder(folder) {
  const found = [];
  let entries;
  try {
    entries = await entriesOf(folder);
  } catch {
    return [{ file: null, path: folder.fullPath.replace(/^\//, "") }];
  }
  for (const entry of entries) {
    if (entry.isDirectory) found.push(...await filesUnder(entry));
    else found.push({ file: await fileOf(entry).catch(() => null), path: entry.fullPath.replace(/^\//, "") });
  }
  return found;
}

// What a drop gives: the dropped files as they are, and the captures of each dropped folder.
// The entries are taken before the first wait: the drop's data is gone after the event.
async function capturesOfDrop(transfer) {
  const entries = [...transfer.items].filter((item) => item.kind === "file")
      .map((item) => ({ entry: item.webkitGetAsEntry?.(), file: item.getAsFile() }));
  const taken = [];
  for (const { entry, file } of entries) {
    if (entry?.isDirectory) taken.push(...await capturesOfFolder(await filesUnder(entry)));
    else if (file) taken.push({ file, path: file.name });
  }
  return taken;
}
