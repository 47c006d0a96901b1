// The converters' worker: converts the captures the page sends, one at a time, with the
// WebAssembly module built from the programs' own code (page_interface.hpp), and sends back for
// each program its console lines and its picture; makes the zip of the pictures the page names.
"use strict";

importScripts("fflate.js", "zip.js");

// The module's memory: room for a whole conversion from the start; a conversion that would need
// more than the maximum has run out of memory, as the programs do when the system has no more.
const memoryPages = { initial: 48, maximum: 1024 };  // of 64 KB: 3 MB, 64 MB

class ProcessExit {
  constructor(status) {
    this.status = status;
  }
}

let compiled;  // the module, compiled once
let kinds;  // [{ program, mediaType }], in the module's order
let memory;
let exports = null;  // of the instance in use; none after a conversion that ran out of memory

// The C library's system calls. The converters' console and files are the module's own, so the
// only call that matters is the end of the process; any other answers "not supported".
function systemCalls() {
  const calls = {
    proc_exit(status) {
      throw new ProcessExit(status);
    },
  };
  for (const { module, name, kind } of WebAssembly.Module.imports(compiled)) {
    if (module === "wasi_snapshot_preview1" && kind === "function" && !(name in calls)) {
      calls[name] = () => 52;  // ENOSYS
    }
  }
  return calls;
}

function instance() {
  if (exports === null) {
    memory = new WebAssembly.Memory(memoryPages);
    const imports = { env: { memory }, wasi_snapshot_preview1: systemCalls() };
    exports = new WebAssembly.Instance(compiled, imports).exports;
    exports._initialize();
  }
  return exports;
}

const decoder = new TextDecoder();
const encoder = new TextEncoder();

// Views of the memory are made after each call, since a call may have grown it.
function bytesAt(at, size) {
  return new Uint8Array(memory.buffer, at, size);
}

function textAt(at, size) {
  return decoder.decode(bytesAt(at, size));
}

function stringAt(at) {
  const bytes = new Uint8Array(memory.buffer);
  let end = at;
  while (bytes[end] !== 0) ++end;
  return textAt(at, end - at);
}

async function load() {
  const response = await fetch("converters.wasm");
  if (!response.ok) throw new Error(`converters.wasm: ${response.status} ${response.statusText}`);
  compiled = await WebAssembly.compile(await response.arrayBuffer());
  const module = instance();
  kinds = [];
  for (let kind = 0; kind < module.glt_kind_count(); ++kind) {
    kinds.push({
      program: textAt(module.glt_kind_program(kind), module.glt_kind_program_size(kind)),
      mediaType: stringAt(module.glt_kind_media_type(kind)),
    });
  }
}

function consoleLines(module) {
  const lines = textAt(module.glt_console(), module.glt_console_size()).split("\n");
  if (lines[lines.length - 1] === "") lines.pop();
  return lines;
}

function picture(module, kind) {
  return {
    name: textAt(module.glt_picture_name(), module.glt_picture_name_size()),
    bytes: bytesAt(module.glt_picture(), module.glt_picture_size()).slice(),
    mediaType: kinds[kind].mediaType,
    width: module.glt_picture_width(),
    height: module.glt_picture_height(),
    layout: stringAt(module.glt_picture_layout()),
  };
}

// The capture under its name, as the run's only file; none when it could not be read, so that
// the programs say so in their own words.
function place(module, name, capture) {
  const nameBytes = encoder.encode(name);
  bytesAt(module.glt_name_area(nameBytes.length), nameBytes.length).set(nameBytes);
  if (capture) bytesAt(module.glt_capture_area(capture.length), capture.length).set(capture);
}

// Every program's conversion of one capture. Running out of memory ends the work on that
// capture: it is refused with the programs' lines so far, and the next capture gets a new
// instance.
function convert(name, capture) {
  const programs = [];
  let kind = 0;
  const module = instance();
  try {
    place(module, name, capture);
    for (; kind < kinds.length; ++kind) {
      const start = performance.now();
      const made = module.glt_convert(kind);
      const milliseconds = performance.now() - start;
      programs.push({
        program: kinds[kind].program,
        lines: consoleLines(module),
        milliseconds,
        picture: made ? picture(module, kind) : null,
      });
    }
    return { programs };
  } catch (error) {
    exports = null;
    if (!(error instanceof ProcessExit)) throw error;
    for (const done of programs) done.picture = null;
    programs.push({ program: kinds[kind].program, lines: consoleLines(module), picture: null });
    return { programs, outOfMemory: true };
  }
}

// The bytes of a chosen file; null when it cannot be read (gone since it was chosen, a folder).
async function bytesOf(blob) {
  try {
    return new Uint8Array(await blob.arrayBuffer());
  } catch {
    return null;
  }
}

const loaded = load();
let queue = Promise.resolve();
let clearedUpTo = 0;  // jobs up to this one were cleared from the page before they ran
onmessage = ({ data }) => {
  if (data.clear) clearedUpTo = data.id;
  else queue = queue.then(() => (data.id > clearedUpTo ? work(data) : undefined));
};

async function work(data) {
  if (data.zip) return postMessage({ id: data.id, ...(await zipOf(data.zip)) });
  const { id, name, blob } = data;
  let result;
  try {
    await loaded;
    result = convert(name, blob && (await bytesOf(blob)));
  } catch (error) {
    result = { programs: [], error: String(error) };
  }
  const transfers = result.programs.filter((p) => p.picture).map((p) => p.picture.bytes.buffer);
  postMessage({ id, ...result }, transfers);
}
