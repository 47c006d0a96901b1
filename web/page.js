// The page: takes capture files and folders from the choosers or a drop, has the worker convert
// them, and shows for each its picture, what the programs printed, and its pictures to download;
// the pictures of all converted captures come as one zip. Every name is shown as the programs
// show it (shownName). Uses names.js, folders.js and pictures_in_view.js, loaded before it.
"use strict";

const captureSize = 262977;  // a whole capture; nothing after it is read
const filesInput = document.getElementById("captures-input");
const folderInput = document.getElementById("folder-input");
const chosen = document.getElementById("chosen");
const drop = document.getElementById("drop");
const list = document.getElementById("captures");
const status = document.getElementById("status");
const downloadAll = document.getElementById("download-all");
const clearButton = document.getElementById("clear");
const zipLink = document.getElementById("zip");
const formatBoxes = [...document.querySelectorAll("input[name=format]")];

const shown = new Map();  // capture path -> its element
const waiting = new Map();  // job -> the element or zip that waits for its result
let lastJob = 0;
let worker = null;

function element(tag, properties = {}, ...children) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

function plural(count, one, many) {
  return `${count} ${count === 1 ? one : many}`;
}

// Every picture's URL and canvas of an element are given back when the element goes.
function forget(item) {
  waiting.delete(item.job);
  for (const picture of item.pictures ?? []) URL.revokeObjectURL(picture.url);
  item.pictures = [];
  const canvas = item.querySelector("canvas");
  if (canvas) forgetPicture(canvas);
}

function counts() {
  const states = { done: 0, refused: 0, working: 0 };
  for (const item of shown.values()) states[item.dataset.state] += 1;
  return states;
}

function updateStatus() {
  const { done, refused, working } = counts();
  const total = shown.size;
  const outcome = `${plural(done, "converted", "converted")}, ${refused} refused`;
  status.textContent = total === 0 ? "" : working === 0
      ? `${plural(total, "capture", "captures")}: ${outcome}.`
      : `Converting ${plural(total, "capture", "captures")}: ${outcome}, ${working} waiting.`;
  clearButton.disabled = total === 0;
  updateDownloadAll();
}

function updateDownloadAll() {
  const anyFormat = formatBoxes.some((box) => box.checked);
  downloadAll.disabled = !anyFormat || counts().done === 0 || zipLink.dataset.making === "yes";
}

// Files are taken a few at a time, each batch a task of its own, so that a choice of thousands
// leaves the page answering. A Clear meanwhile ends the adding.
const batchSize = 50;
let clears = 0;

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

async function add(files) {
  const cleared = clears;
  for (let at = 0; at < files.length && clears === cleared; at += batchSize) {
    if (at > 0) await nextTask();
    if (clears === cleared) addBatch(files.slice(at, at + batchSize));
  }
}

function addBatch(files) {
  for (const { file, path } of files) {
    const job = ++lastJob;
    const item = element("li", { className: "capture" }, element("h3", {}, shownName(path)),
                         element("p", { className: "note" }, "Converting\u2026"));
    item.dataset.capture = path;
    item.dataset.state = "working";
    item.job = job;
    const earlier = shown.get(path);
    if (earlier) {
      forget(earlier);
      earlier.replaceWith(item);
    } else {
      list.append(item);
    }
    shown.set(path, item);
    waiting.set(job, item);
    worker.postMessage({ id: job, name: path, blob: file && file.slice(0, captureSize) });
  }
  updateStatus();
}

// The largest whole number of screen pixels per picture pixel that fits the frame's width and
// most of the window's height; at least one, the frame scrolls a picture wider than itself.
function fit(figure) {
  const picture = figure.querySelector("canvas");
  const width = Number(picture.dataset.width), height = Number(picture.dataset.height);
  const ratio = window.devicePixelRatio || 1;
  const across = figure.querySelector(".frame").clientWidth * ratio;
  const down = window.innerHeight * 0.8 * ratio;
  const zoom = Math.max(1, Math.min(Math.floor(across / width), Math.floor(down / height)));
  picture.style.width = `${(width * zoom) / ratio}px`;
  picture.style.height = `${(height * zoom) / ratio}px`;
  figure.querySelector(".zoom").textContent = zoom === 1 ? "" : ` \u00b7 shown at ${zoom}\u00d7`;
}

function figureOf(captureName, picture) {
  const size = `${picture.width} \u00d7 ${picture.height}, ${picture.layout}`;
  const canvas = pictureCanvas(picture.blob, picture.width, picture.height,
                               `${shownName(captureName)} as a picture, ${size}`);
  return element("figure", {}, element("div", { className: "frame" }, canvas),
                 element("figcaption", {}, size, element("span", { className: "zoom" })));
}

function linesOf(lines) {
  return element("pre", {}, lines.join("\n"));
}

function programSection(program) {
  const section = element("section", { className: "program" }, element("h4", {}, program.program),
                          linesOf(program.lines));
  section.dataset.program = program.program;
  const picture = program.picture;
  if (picture) {
    const link = element("a", { href: picture.url, download: picture.name.split("/").pop() },
                         `Download ${shownName(picture.name)}`);
    section.append(element("p", {}, link, ` (${picture.size} bytes)`));
  }
  if (program.milliseconds !== undefined) section.dataset.milliseconds = program.milliseconds;
  return section;
}

// The lines that every program printed alike, when they differ at most in the "to" line, which
// names each program's picture; null when they differ otherwise.
function commonLines(programs) {
  const [first, ...others] = programs.map((program) => program.lines);
  if (!first || others.some((lines) => lines.length !== first.length)) return null;
  const common = [];
  for (const [i, line] of first.entries()) {
    const alike = others.every((lines) => lines[i] === line);
    if (!alike && !(line.startsWith("to ") && others.every((lines) => lines[i].startsWith("to ")))) {
      return null;
    }
    if (alike) common.push(line);
  }
  return common;
}

// One section for a refusal that every program gave in the same words, else one per program.
function programSections(programs, converted) {
  const common = converted ? null : commonLines(programs);
  if (common === null) return programs.map(programSection);
  const names = programs.map((program) => program.program);
  const section = element("section", { className: "program" }, element("h4", {}, names.join(", ")),
                          linesOf(common));
  section.dataset.program = names.join(" ");
  return [section];
}

function mark(converted) {
  return element("p", { className: "mark" }, element("span", { className: "icon", ariaHidden: "true" },
                 converted ? "\u2714" : "\u2716"), converted ? " Converted" : " Refused");
}

function withBlobs(programs) {
  for (const { picture } of programs) {
    if (!picture) continue;
    picture.blob = new Blob([picture.bytes], { type: picture.mediaType });
    picture.size = picture.bytes.length;
    delete picture.bytes;  // the blob holds them
    picture.url = URL.createObjectURL(picture.blob);
  }
  return programs;
}

function show(item, result) {
  const name = item.dataset.capture;
  const programs = withBlobs(result.programs);
  item.pictures = programs.map((program) => program.picture).filter(Boolean);
  const converted = programs.length > 0 && item.pictures.length === programs.length;
  item.replaceChildren(element("h3", {}, shownName(name)), mark(converted));
  item.dataset.state = converted ? "done" : "refused";
  item.classList.toggle("refused", !converted);
  if (item.pictures.length > 0) item.append(figureOf(name, item.pictures[0]));
  item.append(...programSections(programs, converted));
  if (result.error) item.append(element("p", { className: "note" }, result.error));
  if (item.pictures.length > 0) fit(item.querySelector("figure"));
}

function received({ data }) {
  const waiter = waiting.get(data.id);
  if (!waiter) return;  // chosen again or cleared meanwhile: the newer file has its own job
  waiting.delete(data.id);
  if (data.zip) return zipMade(data);
  show(waiter, data);
  updateStatus();
}

// --- all pictures in one zip -------------------------------------------------------------------

// The zip's name: the one folder all the captures come from, else "captures".
function zipName(paths) {
  const folders = new Set(paths.map((path) => (path.includes("/") ? path.split("/")[0] : "")));
  const [only] = folders;
  return `${folders.size === 1 && only ? only : "captures"}.zip`;
}

function makeZip() {
  const formats = formatBoxes.filter((box) => box.checked).map((box) => box.value);
  const members = [];
  for (const item of shown.values()) {
    if (item.dataset.state !== "done") continue;
    for (const picture of item.pictures) {
      if (formats.includes(picture.name.split(".").pop().toUpperCase())) {
        members.push({ name: picture.name, blob: picture.blob });
      }
    }
  }
  if (zipLink.href) URL.revokeObjectURL(zipLink.href);
  zipLink.removeAttribute("href");
  zipLink.hidden = false;
  zipLink.textContent = `Making the zip of ${plural(members.length, "picture", "pictures")}\u2026`;
  zipLink.dataset.making = "yes";
  updateDownloadAll();
  const job = ++lastJob;
  waiting.set(job, zipLink);
  zipLink.download = zipName([...shown.keys()]);
  worker.postMessage({ id: job, zip: members });
}

function zipMade({ zip, count, renamed }) {
  zipLink.href = URL.createObjectURL(zip);
  zipLink.dataset.making = "no";
  const renaming = renamed.map(({ from, to }) => `${shownName(from)} as ${shownName(to)}`);
  const apart = renamed.length === 0 ? ""
      : `; renamed, as a picture of that name in some case is in already: ${renaming.join(", ")}`;
  zipLink.textContent = `Download ${shownName(zipLink.download)} (${plural(count, "picture", "pictures")}, ${zip.size} bytes)${apart}`;
  updateDownloadAll();
  zipLink.click();
}

function clearAll() {
  ++clears;
  for (const item of shown.values()) forget(item);
  shown.clear();
  waiting.clear();
  list.replaceChildren();
  if (zipLink.href) URL.revokeObjectURL(zipLink.href);
  zipLink.removeAttribute("href");
  zipLink.hidden = true;
  zipLink.dataset.making = "no";
  chosen.textContent = "";
  worker.postMessage({ id: ++lastJob, clear: true });  // conversions still queued are dropped
  updateStatus();
}

// --- choosing and dropping ---------------------------------------------------------------------

function whenChosen(input, captures, saying) {
  input.addEventListener("change", async () => {
    const files = [...input.files];
    input.value = "";  // so that the same files can be chosen again
    await nextTask();  // the browser's delivery of the files ends first
    const taken = await captures(files);
    chosen.textContent = saying(files, taken);
    add(taken);
  });
}

function listenForDrops() {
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
  document.addEventListener("drop", async (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    drop.classList.remove("over");
    const taken = await capturesOfDrop(event.dataTransfer);
    chosen.textContent = `${plural(taken.length, "capture", "captures")} dropped`;
    add(taken);
  });
}

function listen() {
  document.getElementById("choose-files").addEventListener("click", () => filesInput.click());
  document.getElementById("choose-folder").addEventListener("click", () => folderInput.click());
  whenChosen(filesInput, (files) => files.map((file) => ({ file, path: file.name })),
             (files) => `${plural(files.length, "file", "files")} chosen`);
  whenChosen(folderInput, capturesOfFolderInput, (files, taken) => {
    const folder = files[0]?.webkitRelativePath.split("/")[0] ?? "";
    return `Folder ${shownName(folder)}: ${plural(taken.length, "capture", "captures")} of ${plural(files.length, "file", "files")}`;
  });
  listenForDrops();
  downloadAll.addEventListener("click", makeZip);
  clearButton.addEventListener("click", clearAll);
  for (const box of formatBoxes) box.addEventListener("change", updateDownloadAll);
  window.addEventListener("resize", () => list.querySelectorAll("figure").forEach(fit));
}

function start() {
  try {
    worker = new Worker("worker.js");
  } catch (error) {
    status.textContent = "This page needs to be served over http: a worker cannot start from a file.";
    for (const button of document.querySelectorAll("button")) button.disabled = true;
    return;
  }
  worker.onmessage = received;
  listen();
  // Kept for use offline; the page works the same where service workers are not to be had.
  navigator.serviceWorker?.register("offline.js").catch(() => {});
}

start();
