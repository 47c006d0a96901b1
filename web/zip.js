// The zip of a collection's pictures, made with fflate (fflate.js, loaded before it): the members
// are stored as they are, since GIF, PNG and BMP pictures gain little or nothing from deflate, and
// written one after the other, each read from its blob only when its turn comes. What the zip
// has written so far is handed to the browser as blobs, which it may keep on disk, so that no
// copy of all the pictures is ever held in memory at once.
"use strict";

// { zip: Blob, count, left: [names] } for members [{ name, blob }]; a name met again is left
// out, the first picture of that name kept.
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
  const names = new Set();
  const left = [];
  for (const { name, blob } of members) {
    if (names.has(name)) {
      left.push(name);
      continue;
    }
    names.add(name);
    const member = new fflate.ZipPassThrough(name);
    zip.add(member);
    member.push(new Uint8Array(await blob.arrayBuffer()), true);
    flush();
  }
  zip.end();
  flush();
  return { zip: new Blob(parts, { type: "application/zip" }), count: names.size, left };
}
