// The page: takes capture files from the file chooser or a drop, has the worker convert them, and
// shows for each its picture, what each program printed, and its pictures to download.
"use strict";

const captureSize = 262977;  // a whole capture; nothing after it is read
const chooser = document.getElementById("captures-input");
const drop = document.getElementById("drop");
const list = document.getElementById("captures");
const status = document.getElementById("status");

const shown = new Map();  // capture name -> its element
const waiting = new Map();  // job -> the element that waits for its result
let lastJob = 0;
let worker = null;

function element(tag, properties = {}, ...children) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

// Every picture's URL of an element is given back when the element goes.
function forget(item) {
  waiting.delete(item.job);
  for (const url of item.urls ?? []) URL.revokeObjectURL(url);
}

function updateStatus() {
  const total = shown.size;
  const left = waiting.size;
  status.textContent = total === 0 ? "" : left === 0
      ? `${total} ${total === 1 ? "capture" : "captures"} done.`
      : `Converting: ${total - left} of ${total} done.`;
}

function add(files) {
  for (const file of files) {
    const job = ++lastJob;
    const item = element("li", { className: "capture" }, element("h2", {}, file.name),
                         element("p", { className: "note" }, "Converting\u2026"));
    item.dataset.capture = file.name;
    item.dataset.state = "working";
    item.job = job;
    const earlier = shown.get(file.name);
    if (earlier) {
      forget(earlier);
      earlier.replaceWith(item);
    } else {
      list.append(item);
    }
    shown.set(file.name, item);
    waiting.set(job, item);
    worker.postMessage({ id: job, name: file.name, blob: file.slice(0, captureSize) });
  }
  updateStatus();
}

// The largest whole number of screen pixels per picture pixel that fits the frame's width and
// most of the window's height; at least one, the frame scrolls a picture wider than itself.
function fit(figure) {
  const picture = figure.querySelector("img");
  const width = Number(picture.dataset.width), height = Number(picture.dataset.height);
  const ratio = window.devicePixelRatio || 1;
  const across = figure.querySelector(".frame").clientWidth * ratio;
  const down = window.innerHeight * 0.8 * ratio;
  const zoom = Math.max(1, Math.min(Math.floor(across / width), Math.floor(down / height)));
  picture.style.width = `${(width * zoom) / ratio}px`;
  picture.style.height = `${(height * zoom) / ratio}px`;
  figure.querySelector(".zoom").textContent = zoom === 1 ? "" : ` \u00b7 shown at ${zoom}\u00d7`;
}

function figureOf(captureName, picture, url) {
  const size = `${picture.width} \u00d7 ${picture.height}, ${picture.layout}`;
  const image = element("img", { src: url, alt: `${captureName} as a picture, ${size}` });
  image.dataset.width = picture.width;
  image.dataset.height = picture.height;
  const figure = element("figure", {}, element("div", { className: "frame" }, image),
                         element("figcaption", {}, size, element("span", { className: "zoom" })));
  return figure;
}

function programSection(program, url) {
  const section = element("section", { className: "program" }, element("h3", {}, program.program),
                          element("pre", {}, program.lines.join("\n")));
  section.dataset.program = program.program;
  if (program.picture) {
    const link = element("a", { href: url, download: program.picture.name },
                         `Download ${program.picture.name}`);
    section.append(element("p", {}, link, ` (${program.picture.bytes.length} bytes)`));
  }
  if (program.milliseconds !== undefined) section.dataset.milliseconds = program.milliseconds;
  return section;
}

function show(item, result) {
  const name = item.dataset.capture;
  const urls = result.programs.map((program) => program.picture &&
      URL.createObjectURL(new Blob([program.picture.bytes], { type: program.picture.mediaType })));
  item.urls = urls.filter(Boolean);
  item.replaceChildren(element("h2", {}, name));
  const first = result.programs.findIndex((program) => program.picture);
  if (first >= 0) item.append(figureOf(name, result.programs[first].picture, urls[first]));
  result.programs.forEach((program, i) => item.append(programSection(program, urls[i])));
  if (result.error) item.append(element("p", { className: "note" }, result.error));
  item.dataset.state = first >= 0 ? "done" : "refused";
  if (first >= 0) fit(item.querySelector("figure"));
}

function received({ data }) {
  const item = waiting.get(data.id);
  if (!item) return;  // chosen again meanwhile: the newer file has its own job
  waiting.delete(data.id);
  show(item, data);
  updateStatus();
}

function start() {
  try {
    worker = new Worker("worker.js");
  } catch (error) {
    status.textContent = "This page needs to be served over http: a worker cannot start from a file.";
    chooser.disabled = true;
    return;
  }
  worker.onmessage = received;
  chooser.addEventListener("change", () => {
    add(chooser.files);
    chooser.value = "";  // so that the same files can be chosen again
  });
  const carriesFiles = (event) => event.dataTransfer?.types.includes("Files");
  document.addEventListener("dragover", (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
    drop.classList.add("over");
  });
  document.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) drop.classList.remove("over");
  });
  document.addEventListener("drop", (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    drop.classList.remove("over");
    add(event.dataTransfer.files);
  });
  window.addEventListener("resize", () => list.querySelectorAll("figure").forEach(fit));
}

start();
