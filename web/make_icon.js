// The page's icon, drawn at build time by the converters' own module from a sample:
//     node make_icon.js converters.wasm SUNSET.GLT icon.png
// The capture's CRT Offset register is set to 32, so that its chain-4 memory makes a square
// picture of 256 x 256 pixels (64 KB at 256 a line), which glt2png's conversion writes.
"use strict";

const fs = require("fs");

const [wasmFile, captureFile, iconFile] = process.argv.slice(2);
const lineOffsetAt = 4 + 20;  // after the signature and version: the register block's byte 20
const pngKind = 2;  // the module's kinds: GIF, BMP, PNG

const compiled = new WebAssembly.Module(fs.readFileSync(wasmFile));
const memory = new WebAssembly.Memory({ initial: 48, maximum: 1024 });
const calls = {};
for (const { module, name, kind } of WebAssembly.Module.imports(compiled)) {
  if (module === "wasi_snapshot_preview1" && kind === "function") calls[name] = () => 52;
}
calls.proc_exit = (status) => {
  throw new Error(`the conversion stopped with status ${status}`);
};
const converters = new WebAssembly.Instance(compiled, { env: { memory }, wasi_snapshot_preview1: calls }).exports;
converters._initialize();

const capture = fs.readFileSync(captureFile);
capture[lineOffsetAt] = 32;
const name = Buffer.from("ICON.GLT");
new Uint8Array(memory.buffer, converters.glt_name_area(name.length), name.length).set(name);
new Uint8Array(memory.buffer, converters.glt_capture_area(capture.length), capture.length).set(capture);
if (!converters.glt_convert(pngKind)) throw new Error("the icon's conversion made no picture");
fs.writeFileSync(iconFile, new Uint8Array(memory.buffer, converters.glt_picture(), converters.glt_picture_size()));
