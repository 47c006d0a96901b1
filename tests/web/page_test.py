#!/usr/bin/env python3
"""The page in headless Chromium against the programs themselves.

    page_test.py PAGE_FOLDER NATIVE_BUILD WORK_FOLDER [--pictures-only]

PAGE_FOLDER is the built page (scripts/web), NATIVE_BUILD the native build that holds glt2gif,
glt2bmp, glt2png, mkcapture and bench/time_conversion; WORK_FOLDER receives the screenshots. The
test serves the page on 127.0.0.1 itself and checks:
  - every sample, every odd capture of `mkcapture --seeds` and a few odd files and names, chosen
    through the file input: the same console lines as each program prints (as a terminal shows
    them, the bare file name in place of a path; a refusal in the same words once), the same
    pictures byte for byte under the same names, and an entry converted exactly where every
    program makes its picture, refused (marked so) otherwise; a format character that reorders
    text shown as ? in the lines;
  - choosing a file of the same name again replaces its entry and gives back its pictures; a
    dropped file converts too, and the picture drawn equals netpbm's decoding of the GIF;
  - 50 captures at once all finish while the page answers input, at 360 pixels wide, with a
    status line that follows the entries and pictures drawn only near the view;
  - a conversion that runs out of memory, in any of the programs, refuses its file with the
    programs' line and no picture, and the next file converts;
  - keyboard alone chooses, converts, downloads all and clears; axe-core finds no serious or
    critical violation; the page opens and converts again with no network;
  - a chosen and a dropped folder of three levels: the captures by their paths, the others left
    out, the status; the zips of PNGs and of all three formats pass `unzip -t` and hold the
    programs' pictures under their paths (a name met again, in any case, as "name (2)"); Clear
    gives everything back;
  - a folder of names a zip cannot keep as they are ("..\\", "a:b", "CON", a line break, names
    equal case-folded, UTF-8): unzip -Z1, bsdtar -tf and zipfile read the same entries, made on
    Unix, and unpacking puts them all inside a fresh folder; headings, links, labels and the
    zip's line show control and format characters as ?; the page's case folding is Unicode's;
  - a file removed after its choice, and a folder, get the programs' "Could'nt open" line, as
    does a dropped folder's file removed before it is read;
  - the very file chosen again after it was rewritten converts anew; Clear while 1000 files are
    being added ends the adding and drops their conversions; without its WebAssembly module the
    page refuses a file and says why;
  - 100 000 conversions in the worker leave its memory as it was after 1000;
  - the worker reads no more than a capture's 262977 bytes of a longer file;
  - neither the page nor its worker asks for anything outside the page's origin;
  - the screenshot of a converted sample is not blank.
With --pictures-only, only the first check runs (and that on requests): enough to tell whether a
page built over other zlib sources makes the programs' very pictures.
It prints the time of the page's conversions of the 320x819 sample against the same conversions
in a native process, and for 1000 captures, beside the earlier page from the repository's
history: the renderers' growth in memory, the time of the zip against that of the conversions,
and the longest task on the page's thread (figures, not checks)."""

import base64
import functools
import gzip
import hashlib
import json
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zipfile
from pathlib import Path

from devtools import Browser, Page

CAPTURE_SIZE = 262977
REORDERED = "x\u202eFIG.GLT"  # RIGHT-TO-LEFT OVERRIDE in the name
FILES, FOLDER = "#captures-input", "#folder-input"
PROGRAMS = ("glt2gif", "glt2bmp", "glt2png")
failures = []


def shown_name(name):
    """A name as the programs show it: control characters, and the format characters that
    reorder or hide text, as "?"."""
    hiding = {0x061C, 0x200E, 0x200F, *range(0x202A, 0x202F), *range(0x2066, 0x206A)}
    return "".join("?" if ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or ord(c) in hiding else c
                   for c in name)


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAILED: {what}")
    return condition


# --- the programs' side ---------------------------------------------------------------------

def terminal_lines(raw):
    """What a terminal shows of console bytes: CR goes back to the start of the line, where later
    characters overwrite, LF starts a new line."""
    lines, line, cursor = [], bytearray(), 0
    for byte in raw:
        if byte == 13:
            cursor = 0
        elif byte == 10:
            lines.append(bytes(line))
            line, cursor = bytearray(), 0
        else:
            if cursor < len(line):
                line[cursor] = byte
            else:
                line.append(byte)
            cursor += 1
    if line:
        lines.append(bytes(line))
    return [text.decode("utf-8", "replace") for text in lines]


@functools.lru_cache(maxsize=None)
def native(build, capture, path=None):
    """Each program run on the capture alone in a fresh folder, at `path` in it (its file name by
    default): its lines after the banner, with the folder taken out of the names, and the
    pictures it left beside it, by their paths."""
    capture = Path(capture)
    path = path or capture.name
    results = {}
    for program in PROGRAMS:
        folder = Path(tempfile.mkdtemp(prefix="glt-native-")).resolve()
        placed = folder / path
        placed.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(capture, placed)
        # The name itself as the wildcard; ".*" also matches a name without extension.
        mask = path if "." in placed.name else path + ".*"
        # Both streams in one pipe, as a terminal shows them: the refusals go to standard error.
        run = subprocess.run([str(Path(build) / program), mask], cwd=folder,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
        lines = [line.replace(f"{folder}/", "") for line in terminal_lines(run.stdout)[3:]]
        pictures = {str(picture.relative_to(folder)): picture.read_bytes()
                    for picture in placed.parent.iterdir() if picture != placed}
        results[program.upper()] = {"lines": lines, "pictures": pictures, "status": run.returncode}
        shutil.rmtree(folder)
    return results


def capture_bytes(mode, offset, planes, version=0x0100):
    registers = bytearray(61)
    registers[20], registers[30] = offset, mode
    colours = bytes((i * 7) % 64 for i in range(768))
    return b"QZ" + version.to_bytes(2, "little") + bytes(registers) + colours + planes


def odd_files(folder, samples, build):
    """The files of the first page: the samples, the fuzzers' odd seeds, and files a user could
    choose by mistake or with unusual names."""
    subprocess.run([str(Path(build) / "mkcapture"), "--seeds", str(folder)], check=True)
    for sample in samples.glob("*.GLT"):
        shutil.copyfile(sample, folder / sample.name)
    sunset = (samples / "SUNSET.GLT").read_bytes()
    (folder / "notes.txt").write_text("Not a capture at all.\n")
    (folder / "EMPTY.GLT").write_bytes(b"")
    (folder / "sunset.glt").write_bytes(sunset)  # the picture's name keeps the case of the name
    (folder / "A.GIF").write_bytes(sunset)  # glt2gif refuses it, glt2bmp converts it
    (folder / "NOEXT").write_bytes((samples / "TEXT.GLT").read_bytes())
    (folder / "LONG.GLT").write_bytes(sunset + bytes(range(256)) * 400)  # more than a capture
    (folder / "Lumière du soir.GLT").write_bytes((samples / "PAGES.GLT").read_bytes())
    (folder / REORDERED).write_bytes(sunset)  # would show as "xTLG.GIF" in a line
    return sorted(folder.iterdir())


def geometry_of(capture):
    data = capture.read_bytes()
    mode, offset = data[4 + 30], data[4 + 20]
    chained = mode & 0x0C == 0x0C
    width = 8 * offset
    layout = "chained" if chained else "unchained (text mode)" if mode & 0x0C == 0 else "unchained"
    return width, (65536 if chained else 262144) // width, layout


# --- the page's side ------------------------------------------------------------------------

ENTRIES = """(async () => {
  const entries = [];
  for (const item of document.querySelectorAll("[data-capture]")) {
    const programs = {};
    const sections = [...item.querySelectorAll("[data-program]")];
    for (const section of sections) {
      const pictures = {};
      for (const link of section.querySelectorAll("a[download]")) {
        const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
        const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
        let text = "";
        if (WITH_BYTES) for (let i = 0; i < bytes.length; i += 32768)
          text += String.fromCharCode(...bytes.subarray(i, i + 32768));
        pictures[link.download] = { base64: btoa(text), url: link.href,
          sha256: [...digest].map((b) => b.toString(16).padStart(2, "0")).join("") };
      }
      for (const program of section.dataset.program.split(" ")) {
        programs[program] = {
          lines: section.querySelector("pre").textContent.split("\\n"),
          pictures, milliseconds: Number(section.dataset.milliseconds) };
      }
    }
    const image = item.querySelector("canvas");
    const border = getComputedStyle(item).borderLeftWidth;
    entries.push({ name: item.dataset.capture, state: item.dataset.state, programs,
      sections: sections.length, mark: item.querySelector(".mark")?.innerText ?? null,
      border, text: item.innerText, caption: item.querySelector("figcaption")?.innerText ?? null,
      image: image && { alt: image.getAttribute("aria-label"), role: image.getAttribute("role"),
                        width: Number(image.dataset.width), height: Number(image.dataset.height) } });
  }
  return entries;
})()"""

ALL_OVER = """(() => {
  const items = [...document.querySelectorAll("[data-capture]")];
  return items.length === COUNT && items.every((e) => ["done", "refused"].includes(e.dataset.state));
})()"""


def entries(page, with_bytes):
    return {entry["name"]: entry for entry in
            page.evaluate(ENTRIES.replace("WITH_BYTES", "true" if with_bytes else "false"))}


def common_lines(results):
    """The lines the programs printed alike when they differ at most in the "to" line; None when
    they differ otherwise."""
    first, *others = [result["lines"] for result in results]
    if any(len(lines) != len(first) for lines in others):
        return None
    common = []
    for i, line in enumerate(first):
        if all(lines[i] == line for lines in others):
            common.append(line)
        elif not (line.startswith("to ") and all(lines[i].startswith("to ") for lines in others)):
            return None
    return common


def compare_with_programs(entry, capture, build, with_bytes=True, name=None):
    """The page's entry for a capture against the programs' runs on it. `name` is the capture's
    name on the page, a path in a folder; the capture's file name by default."""
    name = name or capture.name
    expected = native(build, str(capture), name)
    converted = all(result["pictures"] for result in expected.values())
    check(entry["state"] == ("done" if converted else "refused"), f"{name}: state {entry['state']}")
    check(entry["mark"] is not None and entry["mark"].endswith("Converted" if converted else "Refused"),
          f"{name}: mark {entry['mark']!r}")
    check((entry["border"] != "0px") == (not converted), f"{name}: border {entry['border']}")
    common = None if converted else common_lines(expected.values())
    check(entry["sections"] == (1 if common is not None else len(expected)),
          f"{name}: {entry['sections']} sections of lines")
    for program, result in expected.items():
        shown = entry["programs"].get(program)
        if not check(shown is not None, f"{name}: no lines of {program}"):
            continue
        lines = common if common is not None else result["lines"]
        check(shown["lines"] == lines, f"{name}, {program}: lines {shown['lines']} instead of {lines}")
        check(all(line in entry["text"] for line in lines),
              f"{name}, {program}: lines not visible as text")
        pictures = {picture.split("/")[-1]: data for picture, data in result["pictures"].items()}
        check(set(shown["pictures"]) == set(pictures),
              f"{name}, {program}: pictures {sorted(shown['pictures'])} "
              f"instead of {sorted(pictures)}")
        for picture, data in pictures.items():
            got = shown["pictures"].get(picture)
            if got is None:
                continue
            if with_bytes:
                check(base64.b64decode(got["base64"]) == data, f"{name}: {picture} differs")
            check(got["sha256"] == hashlib.sha256(data).hexdigest(), f"{name}: {picture} digest")
    if any(result["pictures"] for result in expected.values()):
        width, height, layout = geometry_of(capture)
        image = entry["image"]
        check(image is not None and image["width"] == width and image["height"] == height
              and image["role"] == "img", f"{name}: picture shown {image}")
        check(image is not None and shown_name(name) in image["alt"] and f"{width} × {height}" in image["alt"],
              f"{name}: text alternative {image and image['alt']!r}")
        check(entry["caption"] is not None and f"{width} × {height}, {layout}" in entry["caption"],
              f"{name}: caption {entry['caption']!r}")
    else:
        check(entry["image"] is None, f"{name}: refused, yet a picture is shown")


def readable(page, url):
    """Whether the page can still fetch a URL (a blob's, given back or not)."""
    return page.evaluate(f"fetch({json.dumps(url)}).then(() => true, () => false)")


def wait_all_over(page, count, timeout=300):
    page.wait_for(ALL_OVER.replace("COUNT", str(count)), timeout)


# The worker notes the largest piece of a file it reads: a capture's worth, however long the file.
NOTE_LARGEST_READ = """(() => {
  self.largestRead = 0;
  const read = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = function () {
    largestRead = Math.max(largestRead, this.size);
    return read.call(this);
  };
})()"""


def odd_files_page(browser, url, files, build, work):
    print(f"== {len(files)} samples, seeds and odd files through the file input")
    page = Page(browser, worker_setup=NOTE_LARGEST_READ)
    page.open(url)
    check(page.evaluate('[...document.querySelectorAll("input[type=file]")].map((i) => '
                        'i.id + (i.webkitdirectory ? "/" : ""))') == ["captures-input", "folder-input/"],
          "one input for files, one for a folder")
    page.choose_files(FILES, files)
    wait_all_over(page, len(files))
    shown = entries(page, with_bytes=True)
    check(set(shown) == {f.name for f in files}, f"entries {sorted(shown)}")
    largest = page.evaluate_in_workers("largestRead")
    check(largest == [CAPTURE_SIZE], f"the worker read {largest} bytes of the longest file")
    for capture in files:
        if capture.name in shown:
            compare_with_programs(shown[capture.name], capture, build)
    if check(REORDERED in shown, "an entry for the name with a right-to-left override"):
        for program, result in shown[REORDERED]["programs"].items():
            check(not any("\u202e" in line for line in result["lines"])
                  and any("x?FIG.GLT" in line for line in result["lines"]),
                  f"{program}: the override shown as ?, not {result['lines']}")
        entry = shown[REORDERED]
        check("\u202e" not in entry["text"] and entry["text"].startswith("x?FIG.GLT")
              and "Download x?FIG.GIF" in entry["text"], f"the override in the entry: {entry['text'][:200]!r}")
        check(entry["image"] and "\u202e" not in entry["image"]["alt"] and "x?FIG.GLT" in entry["image"]["alt"],
              f"the override in the picture's label: {entry['image']!r}")

    print("== a file of the same name again replaces its entry")
    again = work / "again"
    again.mkdir()
    shutil.copyfile(files[0].parent / "TEXT.GLT", again / "SUNSET.GLT")
    earlier_urls = [picture["url"] for program in shown["SUNSET.GLT"]["programs"].values()
                    for picture in program["pictures"].values()]
    page.choose_files(FILES, [again / "SUNSET.GLT"])
    page.wait_for('document.querySelector("[data-capture=\'SUNSET.GLT\']").dataset.state'
                  ' === "done" && document.querySelectorAll("[data-capture]").length === '
                  f'{len(files)}')
    replaced = entries(page, with_bytes=False)
    check(len(replaced) == len(files), "one entry per name")
    compare_with_programs(replaced["SUNSET.GLT"], again / "SUNSET.GLT", build, with_bytes=False)
    check(len(earlier_urls) == 3 and not any(readable(page, url) for url in earlier_urls),
          f"the replaced entry's pictures are still to be had: {earlier_urls}")
    page.close()
    return page


def one_sample_shown(browser, url, samples, work, build):
    print("== a sample dropped on the page, and its screenshot")
    page = Page(browser, width=1000, height=900)
    page.open(url)
    page.drop_files([samples / "SUNSET.GLT"])
    wait_all_over(page, 1)
    check(page.evaluate("document.querySelector('[data-capture]').dataset.capture") ==
          "SUNSET.GLT", "the dropped sample has its entry")
    page.wait_for("document.querySelector('canvas').dataset.drawn === 'yes'")
    shown = page.evaluate("""(() => {
      const canvas = document.querySelector("canvas");
      const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let text = "";
      for (let i = 0; i < pixels.length; i += 4) text += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
      return { width: canvas.width, height: canvas.height, rgb: btoa(text) };
    })()""")
    gif = native(build, str(samples / "SUNSET.GLT"))["GLT2GIF"]["pictures"]["SUNSET.GIF"]
    ppm = subprocess.run(["giftopnm"], input=gif, capture_output=True, check=True).stdout
    check((shown["width"], shown["height"]) == (320, 204)
          and base64.b64decode(shown["rgb"]) == ppm[-320 * 204 * 3:],
          "the picture drawn differs from netpbm's decoding of the program's GIF")
    screenshot_check(page, work / "page.png", whole_page=True)
    page.close()
    return page


def screenshot_check(page, path, whole_page=False):
    """The screenshot is written and shows more than a few colours."""
    png = page.screenshot(whole_page)
    path.write_bytes(png)
    ppm = subprocess.run(["pngtopnm"], input=png, capture_output=True, check=True).stdout
    fields, at = [], 0
    while len(fields) < 4:  # P6 width height maxval, then one whitespace byte
        while ppm[at:at + 1].isspace():
            at += 1
        start = at
        while not ppm[at:at + 1].isspace():
            at += 1
        fields.append(ppm[start:at])
    pixels = ppm[at + 1:]
    colours = {pixels[i:i + 3] for i in range(0, len(pixels), 3)}
    print(f"screenshot {path}: {int(fields[1])}x{int(fields[2])}, {len(colours)} colours")
    check(len(colours) > 64, f"screenshot {path} is blank or nearly: {len(colours)} colours")


# Each text of the status line, with the entries' states at that moment: the status is set in
# the same task as the entries, and the observer runs before any other task.
NOTE_STATUS = """(() => {
  window.statusSeen = [];
  new MutationObserver(() => {
    const states = [...document.querySelectorAll("[data-capture]")].map((e) => e.dataset.state);
    const count = (state) => states.filter((s) => s === state).length;
    statusSeen.push({ text: document.getElementById("status").textContent,
                      done: count("done"), refused: count("refused"), working: count("working") });
  }).observe(document.getElementById("status"), { childList: true, characterData: true, subtree: true });
})()"""


def status_follows_entries(page, total):
    """Every status text says what the entries were when it was shown: the waiting ones are not
    counted as done, the last one gives the outcome."""
    seen = page.evaluate("statusSeen")
    wrong = []
    for shown in seen:
        working = shown["working"]
        expected = (f"{total} captures: {shown['done']} converted, {shown['refused']} refused."
                    if working == 0 else
                    f"Converting {total} captures: {shown['done']} converted, "
                    f"{shown['refused']} refused, {working} waiting.")
        if shown["text"] != expected:
            wrong.append((shown["text"], expected))
    check(len(seen) > 2 and not wrong, f"status lines {wrong[:3]} of {len(seen)}")
    check(seen and seen[-1]["working"] == 0, "the last status gives the outcome")


# Each canvas: how many screens it lies from the view, and whether its picture is drawn.
CANVASES = """[...document.querySelectorAll("canvas")].map((canvas) => {
  const box = canvas.getBoundingClientRect();
  const away = box.bottom < 0 ? -box.bottom : Math.max(0, box.top - innerHeight);
  return { screens: away / innerHeight, drawn: canvas.dataset.drawn, width: canvas.width };
})"""


def drawn_near_view(page):
    """Pictures in the view are drawn; pictures far from it are not kept drawn, at the top of the
    list and, once scrolled down, at its end."""
    for where, scroll in (("start", "document.querySelector('canvas').scrollIntoView()"),
                          ("end", "window.scrollTo(0, document.body.scrollHeight)")):
        page.evaluate(scroll)
        page.wait_for(f"{CANVASES}.filter((c) => c.screens === 0).every((c) => c.drawn === 'yes')")
        canvases = page.evaluate(CANVASES)
        near = [c for c in canvases if c["screens"] == 0]
        far = [c for c in canvases if c["screens"] > 3]
        check(near and all(c["drawn"] == "yes" for c in near), f"at the {where}: in view {near}")
        check(far and all(c["drawn"] != "yes" and c["width"] == 0 for c in far),
              f"at the {where}: {len([c for c in far if c['width']])} of {len(far)} far pictures kept drawn")


# createImageBitmap waits until the test lets it go, so that a picture can leave the view while
# its bitmap is being made, as on a slow processor under fast scrolling.
HOLD_BITMAPS = """(() => {
  let release;
  window.bitmapsHeld = new Promise((resolve) => { release = resolve; });
  window.releaseBitmaps = () => release();
  const make = window.createImageBitmap;
  window.createImageBitmap = async (...args) => {
    await bitmapsHeld;
    return make(...args);
  };
})()"""


def left_while_drawing(page):
    """Pictures that leave the view while their bitmaps are made are not drawn after all."""
    page.evaluate(HOLD_BITMAPS)
    page.evaluate("document.querySelector('canvas').scrollIntoView()")
    drawing = f"{CANVASES}.map((c, i) => c.drawn === 'drawing' ? i : -1).filter((i) => i >= 0)"
    page.wait_for(f"{drawing}.length > 0")
    started = page.evaluate(drawing)
    page.evaluate("window.scrollTo(0, document.body.scrollHeight)")
    page.wait_for(f"{CANVASES}.every((c, i) => !{json.dumps(started)}.includes(i) || c.screens > 3 "
                  "&& c.drawn === 'no')")
    page.evaluate("releaseBitmaps()")
    page.wait_for(f"{CANVASES}.every((c) => c.drawn !== 'drawing')")
    canvases = page.evaluate(CANVASES)
    left = [canvases[i] for i in started]
    check(all(c["drawn"] != "yes" and c["width"] == 0 for c in left),
          f"{len([c for c in left if c['width']])} of {len(left)} pictures that left the view while "
          "their bitmaps were made are drawn")


def many_at_once(browser, url, samples, work, build):
    print("== 50 captures at once, at 360 pixels wide, while the page answers input")
    folder = work / "fifty"
    folder.mkdir()
    sources = sorted(samples.glob("*.GLT"))
    files = []
    for i in range(49):
        files.append(folder / f"CAP{i + 1:02}.GLT")
        shutil.copyfile(sources[i % len(sources)], files[-1])
    wide = folder / "WIDE.GLT"  # 2040 pixels wide: scrolls in its frame, not the page
    wide.write_bytes(capture_bytes(0x0E, 255, bytes(range(256)) * 1024))
    files.append(wide)
    page = Page(browser, width=360, height=740, mobile=True)
    page.open(url)
    page.press("Tab", "Tab", 9)
    check(page.evaluate("document.activeElement?.id") == "choose-files",
          "the first Tab reaches the button that chooses files")
    check(page.evaluate("document.querySelector('#captures-input').labels.length === 0 && "
                        "document.querySelector('#captures-input').ariaLabel") == "Capture files",
          "the file input has its name")
    page.evaluate(NOTE_STATUS)
    # Each animation frame notes how many captures are done: a page whose thread converted
    # would show none of the counts between the first and the last.
    page.evaluate("""window.doneCounts = new Set();
      (function note() {
        const done = document.querySelectorAll("[data-state=done]").length;
        doneCounts.add(done);
        if (done < COUNT) requestAnimationFrame(note);
      })(), 0""".replace("COUNT", str(len(files))))
    page.choose_files(FILES, files)
    # The page lists a choice in the tasks after the browser's delivery of the files.
    page.wait_for(f"document.querySelectorAll('[data-capture]').length === {len(files)}", interval=0.005)
    page.press("Tab", "Tab", 9, modifiers=8)  # Shift+Tab
    page.press("Tab", "Tab", 9)
    focused = page.evaluate("document.activeElement?.id")
    working = page.evaluate('document.querySelectorAll("[data-state=working]").length')
    check(focused == "choose-files" and working > 0,
          f"keys handled while converting: focus on {focused}, {working} still converting")
    wait_all_over(page, len(files))
    status_follows_entries(page, len(files))
    drawn_near_view(page)
    left_while_drawing(page)
    counts = page.evaluate("[...doneCounts].sort((a, b) => a - b)")
    check(len([n for n in counts if 0 < n < len(files)]) >= 3,
          f"the page showed results as they came: counts seen {counts}")
    wait_all_over(page, len(files))
    shown = entries(page, with_bytes=False)
    for capture in files:
        entry = shown.get(capture.name)
        if check(entry is not None, f"{capture.name}: no entry"):
            compare_with_programs(entry, capture, build, with_bytes=False)
    width = page.evaluate("[document.documentElement.scrollWidth, window.innerWidth]")
    check(width[0] <= width[1], f"the page is wider than the window at 360: {width}")
    wide_width, wide_height, _ = geometry_of(wide)
    box = page.evaluate("(() => { const box = document.querySelector('[data-capture=\"WIDE.GLT\"] canvas')"
                        ".getBoundingClientRect(); return [box.width, box.height]; })()")
    check(box == [wide_width, wide_height],
          f"the {wide_width}-wide picture is shown at {box}, not at its own size in its frame")
    screenshot_check(page, work / "page-360.png")
    page.close()
    return page


# Clamps the worker's first memory to PAGES pages of 64 KB, for the sample PAGES.GLT (320x819).
# 10 (640 KB) is room for the module's stack and data and the capture placed in it, not for
# GLT2GIF's string table and picture: GLT2GIF runs out of memory once its compression has begun.
# 13 is room for GLT2GIF, not for GLT2BMP's 262 KB picture after it; 17 for both, not for
# GLT2PNG's rows and deflate after them, which run out before its first row. Each conversion
# gives its memory back before the next begins.
CLAMP_FIRST_MEMORY = """(() => {
  const Memory = WebAssembly.Memory;
  let first = true;
  WebAssembly.Memory = function (limits) {
    if (first) limits = { ...limits, initial: Math.min(limits.initial, PAGES), maximum: PAGES };
    first = false;
    return new Memory(limits);
  };
})()"""

OUT_OF_MEMORY_CASES = [  # (pages, the program that runs out of memory, its last line)
    (10, "GLT2GIF", "Compressing : Out of memory: the conversion stops here."),
    (13, "GLT2BMP", "Out of memory: the conversion stops here."),
    (17, "GLT2PNG", "Out of memory: the conversion stops here."),
]


def out_of_memory(browser, url, samples, work, build):
    print("== out of memory refuses that file, with no picture of any program; the next converts")
    pages = []
    for memory_pages, failing, last_line in OUT_OF_MEMORY_CASES:
        folder = work / f"memory-{failing}"
        folder.mkdir()
        first, second = folder / "FIRST.GLT", folder / "SECOND.GLT"
        shutil.copyfile(samples / "PAGES.GLT", first)
        shutil.copyfile(samples / "PAGES.GLT", second)
        page = Page(browser, worker_setup=CLAMP_FIRST_MEMORY.replace("PAGES", str(memory_pages)))
        page.open(url)
        page.choose_files(FILES, [first])
        wait_all_over(page, 1)
        page.choose_files(FILES, [second])
        wait_all_over(page, 2)
        shown = entries(page, with_bytes=True)
        refused = shown["FIRST.GLT"]
        check(refused["state"] == "refused" and refused["image"] is None,
              f"out of memory in {failing}: state {refused['state']}, image {refused['image']}")
        extension = failing[-3:]
        lines = refused["programs"].get(failing, {}).get("lines")
        check(lines == ["Converting FIRST.GLT", f"to FIRST.{extension}", last_line],
              f"out of memory in {failing}: lines {lines}")
        check(all(not p["pictures"] for p in refused["programs"].values()),
              f"out of memory in {failing}: a picture of an earlier program is offered")
        compare_with_programs(shown["SECOND.GLT"], second, build)
        page.close()
        pages.append(page)
    return pages


# --- collections: folders in, one zip out -----------------------------------------------------

def collection(root, samples):
    """A folder of three levels as collections come: captures under any name, files that are
    not captures under a capture's name, and other files, which the page leaves out. Returns the
    paths the page is to list (the folder's own name first), and how many of them convert."""
    sunset, pages, text = ((samples / name).read_bytes() for name in ("SUNSET.GLT", "PAGES.GLT", "TEXT.GLT"))
    files = {
        "COLL/SUNSET.GLT": sunset,
        "COLL/GAMES/PAGES.GLT": pages,
        "COLL/GAMES/DOOM/SHOT01.GLT": text,  # a text screen
        "COLL/GAMES/DOOM/SHOT": text,  # a capture by its signature, without extension
        "COLL/GAMES/DOOM/SHOT.GLT": pages,  # its pictures' names are SHOT's: the zip keeps SHOT's
        "COLL/GAMES/A.GIF": sunset,  # glt2gif refuses it: the entry is refused
        "COLL/GAMES/zero.glt": capture_bytes(0x0E, 0, bytes(262144)),  # one reason, three "to" lines
        "COLL/GAMES/BAD.GLT": b"Not a capture, named as one.\n",  # one reason, no "to" line
        "COLL/GAMES/bad.glt": b"Nor this, named in lower case.\n",  # taken by its name all the same
        "COLL/GAMES/DOOM/UNSUP.GLT": capture_bytes(0x08, 40, bytes(262144)),  # each its own words
    }
    left_out = {"COLL/notes.txt": b"Shots of 1994.\n", "COLL/GAMES/DOOM/cover.jpg": b"\xff\xd8\xff\xe0",
                "COLL/GAMES/QZ": b"Q"}
    for path, data in {**files, **left_out}.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_bytes(data)
    return sorted(files), 5


def check_collection(page, root, paths, converted, build, how):
    # What was chosen or dropped is said in the task that lists its first files.
    page.wait_for("document.getElementById('chosen').textContent !== ''")
    wait_all_over(page, page.evaluate("document.querySelectorAll('[data-capture]').length"))
    shown = entries(page, with_bytes=False)
    check(list(shown) == paths, f"{how}: entries {list(shown)} instead of {paths}")
    status = page.evaluate("document.getElementById('status').textContent")
    expected = f"{len(paths)} captures: {converted} converted, {len(paths) - converted} refused."
    check(status == expected, f"{how}: status {status!r} instead of {expected!r}")
    for path in paths:
        if path in shown:
            compare_with_programs(shown[path], root / path, build, with_bytes=False, name=path)
    return shown


ZIP_OF_PAGE = """(async () => {
  const link = document.getElementById("zip");
  const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
  let text = "";
  for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode(...bytes.subarray(i, i + 32768));
  return { name: link.download, base64: btoa(text), url: link.href, text: link.textContent };
})()"""

ZIP_MADE = "document.getElementById('zip').href.startsWith('blob:') && " \
           "document.getElementById('zip').dataset.making === 'no'"


def download_all(page, formats):
    """Ticks exactly these formats, presses "Download all" and waits for the zip."""
    page.evaluate(f"""document.querySelectorAll("input[name=format]").forEach((box) => {{
      box.checked = {json.dumps(formats)}.includes(box.value);
      box.dispatchEvent(new Event("change"));
    }}); document.getElementById("download-all").click()""")
    page.wait_for(ZIP_MADE)
    return page.evaluate(ZIP_OF_PAGE)


def simple_case_folding():
    """Unicode's simple case folding (status C and S) from the Unicode data's own table."""
    folding = {}
    with open("/usr/share/unicode/CaseFolding.txt", encoding="utf-8") as table:
        for line in table:
            fields = [field.strip() for field in line.split("#")[0].split(";")]
            if len(fields) >= 3 and fields[1] in ("C", "S"):
                folding[int(fields[0], 16)] = int(fields[2], 16)
    return folding


FOLDING = simple_case_folding()


def assigned_characters():
    """The characters that the Unicode data's version has (ranges given by their first and last)."""
    assigned, first = set(), None
    with open("/usr/share/unicode/UnicodeData.txt", encoding="utf-8") as data:
        for line in data:
            code, name = line.split(";")[:2]
            if name.endswith(", First>"):
                first = int(code, 16)
            elif name.endswith(", Last>"):
                assigned.update(range(first, int(code, 16) + 1))
            else:
                assigned.add(int(code, 16))
    return assigned


def folded(name):
    return "".join(chr(FOLDING.get(ord(c), ord(c))) for c in name)


def numbered_apart(names):
    """The entries of pictures by these names, in this order: a name equal to an earlier one,
    case-folded, gets " (2)", " (3)"... before its extension."""
    taken, entries = set(), []
    for name in names:
        entry, number = name, 2
        while folded(entry) in taken:
            stem, dot, extension = name.rpartition(".")
            entry = f"{stem} ({number}).{extension}" if dot else f"{name} ({number})"
            number += 1
        taken.add(folded(entry))
        entries.append(entry)
    return entries


def check_zip_entries(path, entries, work, what):
    """The zip's entries, as unzip -Z1, bsdtar -tf and Python's zipfile read them, are exactly
    `entries`, each marked as made on Unix and, when not ASCII, as UTF-8; unpacked by unzip and by
    bsdtar into a fresh folder, they give exactly those files there and nothing outside it."""
    environment = {**os.environ, "LC_ALL": "C.UTF-8"}
    for lister in (["unzip", "-Z1"], ["bsdtar", "-tf"]):
        listed = subprocess.run(lister + [str(path)], capture_output=True, env=environment)
        names = listed.stdout.decode("utf-8", "replace").splitlines()
        check(listed.returncode == 0 and sorted(names) == sorted(entries),
              f"{what}: {' '.join(lister)} lists {names} instead of {entries}")
    with zipfile.ZipFile(path) as archive:
        infos = archive.infolist()
    check(sorted(info.filename for info in infos) == sorted(entries),
          f"{what}: zipfile reads {[info.filename for info in infos]}")
    check(all(info.create_system == 3 for info in infos), f"{what}: an entry not made on Unix")
    check(all(info.flag_bits & 0x800 or info.filename.isascii() for info in infos),
          f"{what}: a name that is not ASCII without the UTF-8 flag")
    for unpacker in (["unzip", "-q", str(path), "-d"], ["bsdtar", "-xf", str(path), "-C"]):
        around = Path(tempfile.mkdtemp(prefix="glt-unzip-", dir=work))
        fresh = around / "fresh"
        fresh.mkdir()
        subprocess.run(unpacker + [str(fresh)], capture_output=True, env=environment)
        outside = [str(p) for p in around.rglob("*") if p != fresh and fresh not in p.parents]
        check(not outside, f"{what}: {unpacker[0]} put {outside} outside its folder")
        files = sorted(str(p.relative_to(fresh)) for p in fresh.rglob("*") if p.is_file())
        check(files == sorted(entries), f"{what}: {unpacker[0]} unpacked {files}")
        shutil.rmtree(around)


def check_zip(made, root, paths, formats, build, work, what):
    """The zip passes `unzip -t`, and holds exactly the pictures of the converted captures in
    these formats, under their paths, each equal byte for byte to the program's; a picture whose
    name an earlier one has, in any case, is in as "name (2)", and the zip's line says so."""
    path = work / f"{what}.zip"
    path.write_bytes(base64.b64decode(made["base64"]))
    test = subprocess.run(["unzip", "-t", str(path)], capture_output=True, text=True)
    check(test.returncode == 0 and "No errors detected" in test.stdout,
          f"{what}: unzip -t: {test.stdout[-300:]} {test.stderr[-300:]}")
    pictures = []
    for capture in paths:
        results = native(build, str(root / capture), capture)
        if all(result["pictures"] for result in results.values()):
            for program in PROGRAMS:
                if program[-3:].upper() in formats:
                    pictures.extend(results[program.upper()]["pictures"].items())
    expected = {}
    for (name, data), entry in zip(pictures, numbered_apart([name for name, _ in pictures])):
        expected[entry] = data
        if entry != name:
            check(f"{name} as {entry}" in made["text"], f"{what}: {entry} unsaid: {made['text']!r}")
    with zipfile.ZipFile(path) as archive:
        members = {info.filename: archive.read(info) for info in archive.infolist()}
    check(sorted(members) == sorted(expected), f"{what}: members {sorted(members)} instead of {sorted(expected)}")
    for name, data in expected.items():
        check(members.get(name) == data, f"{what}: {name} differs from the program's picture")
    check_zip_entries(path, list(expected), work, what)


# Names that a zip must not keep as they are, each with the entry its PNG gets in the page's zip:
# no part that climbs out, "\" a character and not a separator, no character or name that Windows
# cannot hold, names equal case-folded told apart, UTF-8 names as they are.
ODD_NAMES = [
    ("COLL/..\\..\\evil.GLT", "COLL/evil.PNG"),  # Chromium gives "\\" in a folder as "/"
    ("COLL/CASE.GLT", "COLL/CASE.PNG"),
    ("COLL/CON.GLT", "COLL/CON_.PNG"),
    ("COLL/DUP.GLT", "COLL/DUP.PNG"),
    ("COLL/X\u202eFIG.GLT", "COLL/X\u202eFIG.PNG"),
    ("COLL/a:b.GLT", "COLL/a_b.PNG"),
    ("COLL/a_b.GLT", "COLL/a_b (2).PNG"),
    ("COLL/ca\u017fe.GLT", "COLL/ca\u017fe (2).PNG"),  # LATIN SMALL LETTER LONG S folds to s
    ("COLL/dup.GLT", "COLL/dup (2).PNG"),
    ("COLL/line\nbreak.GLT", "COLL/line_break.PNG"),
    ("COLL/my shots/d\u00e9j\u00e0 vu/\u00e9cran \u00e9.GLT", "COLL/my shots/d\u00e9j\u00e0 vu/\u00e9cran \u00e9.PNG"),
    ("COLL/nul.x.GLT", "COLL/nul_.x.PNG"),
    ("COLL/x\u202eFIG.GLT", "COLL/x\u202eFIG (2).PNG"),
]


def odd_names_zip(browser, url, samples, work, build):
    print("== names a zip cannot keep as they are: each entry inside its folder, unpacked alike")
    root = work / "odd-names"
    text = (samples / "TEXT.GLT").read_bytes()
    for path, _ in ODD_NAMES:
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_bytes(text)
    page = Page(browser)
    page.open(url)
    page.choose_files(FOLDER, [root / "COLL"])
    paths = [path.replace("\\", "/") for path, _ in ODD_NAMES]
    wait_all_over(page, len(paths))
    lone = work / "odd-lone"
    lone.mkdir()
    (lone / "..\\..\\evil.GLT").write_bytes(text)  # a lone file's name keeps its "\\"
    page.choose_files(FILES, [lone / "..\\..\\evil.GLT"])
    paths.append("..\\..\\evil.GLT")
    wait_all_over(page, len(paths))
    shown = entries(page, with_bytes=False)
    check(sorted(shown) == sorted(paths), f"odd names: entries {sorted(shown)}")
    for path in paths:
        entry = shown.get(path)
        if entry is None:
            continue
        visible = shown_name(path)
        check("\u202e" not in entry["text"] and entry["text"].startswith(visible),
              f"{path!r}: shown as {entry['text'][:80]!r}")
        check(entry["image"] and visible in entry["image"]["alt"] and "\u202e" not in entry["image"]["alt"],
              f"{path!r}: text alternative {entry['image'] and entry['image']['alt']!r}")
    made = download_all(page, ["PNG"])
    zip_path = work / "odd-names.zip"
    zip_path.write_bytes(base64.b64decode(made["base64"]))
    check_zip_entries(zip_path, [entry for _, entry in ODD_NAMES] + [".._.._evil.PNG"], work,
                      "odd names")
    check("\u202e" not in made["text"] and "COLL/x?FIG.PNG as COLL/x?FIG (2).PNG" in made["text"]
          and "COLL/dup.PNG as COLL/dup (2).PNG" in made["text"], f"the zip's line: {made['text']!r}")
    with zipfile.ZipFile(zip_path) as archive:
        members = {info.filename: archive.read(info) for info in archive.infolist()}
    picture = native(build, str(samples / "TEXT.GLT"))["GLT2PNG"]["pictures"]["TEXT.PNG"]
    check(all(data == picture for data in members.values()), "odd names: a picture differs")

    print("== the page's case folding is Unicode's simple case folding")
    ours = dict(page.evaluate("""(() => {
      const changed = [];
      for (let c = 0; c < 0x20000; ++c) {
        if (c >= 0xd800 && c < 0xe000) continue;
        const folded = foldedName(String.fromCodePoint(c));
        if (folded !== String.fromCodePoint(c)) changed.push([c, folded.codePointAt(0)]);
      }
      return changed;
    })()"""))
    known = assigned_characters()  # the browser may know newer letters
    merged = [c for c, f in ours.items() if c in known and FOLDING.get(f, f) != FOLDING.get(c, c)]
    apart = [c for c, f in FOLDING.items() if c < 0x20000 and ours.get(c, c) != ours.get(f, f)]
    check(not merged and not apart, f"case folding: merges {merged[:10]}, keeps apart {apart[:10]}")
    page.close()
    return page


def chosen_folder(browser, url, samples, work, build):
    print("== a chosen folder of three levels: its captures by path, the status, one zip of all")
    root = work / "chosen"
    paths, converted = collection(root, samples)
    page = Page(browser, width=1000, height=800)
    page.open(url)
    page.choose_files(FOLDER, [root / "COLL"])
    check_collection(page, root, paths, converted, build, "chosen folder")
    chosen = page.evaluate("document.getElementById('chosen').textContent")
    check(chosen == f"Folder COLL: {len(paths)} captures of {len(paths) + 3} files",
          f"what was chosen is shown as {chosen!r}")
    png = download_all(page, ["PNG"])
    check(png["name"] == "COLL.zip", f"the zip's name {png['name']}")
    downloaded = work / "downloads" / "COLL.zip"
    browser.wait(lambda: downloaded.exists() and downloaded.stat().st_size == len(base64.b64decode(png["base64"])),
                 60, "the zip's download")
    check(downloaded.read_bytes() == base64.b64decode(png["base64"]), "the downloaded zip differs")
    check_zip(png, root, paths, ["PNG"], build, work, "PNG alone")
    every = download_all(page, ["GIF", "BMP", "PNG"])
    check_zip(every, root, paths, ["GIF", "BMP", "PNG"], build, work, "all three formats")
    check(not readable(page, png["url"]), "the earlier zip is still to be had")

    print("== Clear empties the list and gives back every picture")
    urls = [picture["url"] for entry in entries(page, with_bytes=False).values()
            for program in entry["programs"].values() for picture in program["pictures"].values()]
    page.evaluate("document.getElementById('clear').click()")
    left = page.evaluate("[document.querySelectorAll('[data-capture]').length, "
                         "document.getElementById('status').textContent, document.getElementById('zip').hidden]")
    check(left == [0, "", True], f"after Clear: {left}")
    check(urls and not any(readable(page, u) for u in urls + [every["url"]]),
          "a picture or the zip is still to be had after Clear")
    page.choose_files(FILES, [samples / "SUNSET.GLT"])
    wait_all_over(page, 1)
    check(page.evaluate("document.getElementById('status').textContent") == "1 capture: 1 converted, 0 refused.",
          "the page converts again after Clear")
    lone = download_all(page, ["PNG"])
    check(lone["name"] == "captures.zip", f"the zip of a lone file's pictures is named {lone['name']}")
    page.close()
    return page


def dropped_folder(browser, url, samples, work, build):
    print("== a dropped folder of three levels, beside a dropped file")
    root = work / "dropped"
    paths, converted = collection(root, samples)
    shutil.copyfile(samples / "PAGES.GLT", root / "LOOSE.GLT")
    page = Page(browser)
    page.open(url)
    page.drop_files([root / "COLL", root / "LOOSE.GLT"])
    check_collection(page, root, paths + ["LOOSE.GLT"], converted + 1, build, "dropped folder")
    page.close()
    return page


# The worker's reads of chosen files wait until the test lets them go, so that a file can be
# removed between its choice and its conversion.
HOLD_READS = """(() => {
  let release;
  self.readsHeld = new Promise((resolve) => { release = resolve; });
  self.releaseReads = () => release();
  const read = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = async function () {
    await readsHeld;
    return read.call(this);
  };
})()"""


def unreadable_files(browser, url, samples, work, build):
    print("== a file removed after its choice and a folder through the file input: "
          "Could'nt open, once, in the programs' words")
    folder = work / "unreadable"
    (folder / "FOLDER.GLT").mkdir(parents=True)
    shutil.copyfile(samples / "SUNSET.GLT", folder / "GONE.GLT")
    shutil.copyfile(samples / "SUNSET.GLT", folder / "KEPT.GLT")
    page = Page(browser, worker_setup=HOLD_READS)
    page.open(url)
    page.wait_for_worker()  # else the reads could be let go before the worker holds them
    page.choose_files(FILES, [folder / "GONE.GLT", folder / "FOLDER.GLT", folder / "KEPT.GLT"])
    page.wait_for("document.querySelectorAll('[data-capture]').length === 3")
    (folder / "GONE.GLT").unlink()
    page.evaluate_in_workers("releaseReads()")
    wait_all_over(page, 3)
    shown = entries(page, with_bytes=False)
    for name in ("GONE.GLT", "FOLDER.GLT"):
        entry = shown.get(name, {})
        lines = [p["lines"] for p in entry.get("programs", {}).values()]
        check(entry.get("state") == "refused" and entry.get("sections") == 1
              and lines == [[f"Could'nt open {name}"]] * 3
              and "Error" not in entry.get("text", "Error"),
              f"{name}: {entry.get('state')}, {lines}, {entry.get('text')!r}")
    compare_with_programs(shown["KEPT.GLT"], folder / "KEPT.GLT", build, with_bytes=False)
    page.close()
    return page


# The worker counts the results it sends to the page.
COUNT_RESULTS = """(() => {
  self.resultsSent = 0;
  const send = self.postMessage;
  self.postMessage = function (...args) {
    resultsSent += 1;
    return send.apply(self, args);
  };
})()"""


def clear_while_adding(browser, url, samples, work, build):
    print("== Clear while 1000 files are being added: the adding ends, the conversions queued "
          "are dropped, the next file converts at once")
    folder = work / "cleared-while-adding"
    folder.mkdir()
    files = [folder / f"C{i:04}.GLT" for i in range(1000)]
    for file in files:
        os.link(samples / "SUNSET.GLT", file)
    page = Page(browser, worker_setup=HOLD_READS + ";" + COUNT_RESULTS)
    page.open(url)
    page.wait_for_worker()
    page.choose_files(FILES, files)
    page.wait_for("document.querySelectorAll('[data-capture]').length >= 50", interval=0.005)
    page.evaluate("document.getElementById('clear').click()")
    page.choose_files(FILES, [samples / "TEXT.GLT"])
    page.wait_for("document.querySelector('[data-capture=\"TEXT.GLT\"]') !== null")
    page.evaluate_in_workers("releaseReads()")
    page.wait_for("document.querySelector('[data-capture=\"TEXT.GLT\"]').dataset.state === 'done'")
    listed = page.evaluate("[...document.querySelectorAll('[data-capture]')].map((e) => e.dataset.capture)")
    check(listed == ["TEXT.GLT"], f"after Clear while adding: {len(listed)} entries, {listed[:3]}...")
    # The first capture was being read when Clear came; every other one of the 1000 is dropped.
    sent = page.evaluate_in_workers("resultsSent")
    check(sent == [2], f"the worker sent {sent} results: cleared captures were converted")
    page.close()
    return page


# The worker cannot have its module.
NO_MODULE = """(() => {
  const fetchFirst = self.fetch;
  self.fetch = (request, ...rest) => String(request).endsWith("converters.wasm")
      ? Promise.resolve(new Response("", { status: 404, statusText: "Not Found" }))
      : fetchFirst(request, ...rest);
})()"""


def without_module(browser, url, samples, work, build):
    print("== without its WebAssembly module, the page refuses every file and says why")
    page = Page(browser, worker_setup=NO_MODULE)
    page.open(url)
    page.choose_files(FILES, [samples / "SUNSET.GLT"])
    wait_all_over(page, 1)
    entry = entries(page, with_bytes=False)["SUNSET.GLT"]
    check(entry["state"] == "refused" and (entry["mark"] or "").endswith("Refused")
          and entry["image"] is None and "converters.wasm: 404" in entry["text"],
          f"without the module: {entry['state']}, {entry['mark']!r}, {entry['text']!r}")
    page.close()
    return page


def chosen_again(browser, url, samples, work, build):
    print("== the very file chosen again, rewritten meanwhile, is converted anew")
    folder = work / "chosen-again"
    folder.mkdir()
    shot, other = folder / "SHOT.GLT", folder / "OTHER.GLT"
    shutil.copyfile(samples / "SUNSET.GLT", shot)
    shutil.copyfile(samples / "PAGES.GLT", other)
    page = Page(browser)
    page.open(url)
    page.choose_files(FILES, [shot])
    wait_all_over(page, 1)
    page.evaluate("document.querySelector('[data-capture=\"SHOT.GLT\"]').dataset.first = 'yes'")
    shutil.copyfile(samples / "TEXT.GLT", shot)
    page.choose_files(FILES, [shot])
    # Another file after it: its change comes after any the same file's choice gave.
    page.choose_files(FILES, [other])
    wait_all_over(page, 2)
    entry = page.evaluate("""(() => {
      const item = document.querySelector('[data-capture="SHOT.GLT"]');
      return { first: item.dataset.first ?? null, caption: item.querySelector("figcaption")?.innerText };
    })()""")
    check(entry["first"] is None and "text mode" in (entry["caption"] or ""),
          f"the rewritten file chosen again: {entry}")
    compare_with_programs(entries(page, with_bytes=False)["SHOT.GLT"], shot, build, with_bytes=False)
    page.close()
    return page


# The page's reads of a dropped folder's files wait until the test lets them go, so that a file
# can be removed between the drop and its reading.
HOLD_FILE_ENTRIES = """(() => {
  let release;
  window.entriesHeld = new Promise((resolve) => { release = resolve; });
  window.releaseEntries = () => release();
  window.entryReads = 0;
  const held = (entry) => {
    if (entry.isDirectory) {
      const createReader = entry.createReader;
      entry.createReader = function () {
        const reader = createReader.call(this);
        const readEntries = reader.readEntries;
        reader.readEntries = function (found, failed) {
          readEntries.call(this, (batch) => found(batch.map(held)), failed);
        };
        return reader;
      };
    } else {
      const file = entry.file;
      entry.file = function (...callbacks) {
        entryReads += 1;
        entriesHeld.then(() => file.apply(this, callbacks));
      };
    }
    return entry;
  };
  const asEntry = DataTransferItem.prototype.webkitGetAsEntry;
  DataTransferItem.prototype.webkitGetAsEntry = function () {
    const entry = asEntry.call(this);
    return entry && held(entry);
  };
})()"""


def dropped_file_removed(browser, url, samples, work, build):
    print("== a dropped folder's file removed before it is read: Could'nt open, in the programs' words")
    root = work / "drop-removed"
    (root / "DROP").mkdir(parents=True)
    shutil.copyfile(samples / "SUNSET.GLT", root / "DROP" / "GONE.GLT")
    shutil.copyfile(samples / "SUNSET.GLT", root / "DROP" / "KEPT.GLT")
    page = Page(browser)
    page.open(url)
    page.evaluate(HOLD_FILE_ENTRIES)
    page.drop_files([root / "DROP"])
    page.wait_for("entryReads >= 1")
    (root / "DROP" / "GONE.GLT").unlink()
    page.evaluate("releaseEntries()")
    # The drop's files are all listed in the task that says how many were dropped.
    page.wait_for("document.getElementById('chosen').textContent.endsWith(' dropped')")
    wait_all_over(page, page.evaluate("document.querySelectorAll('[data-capture]').length"))
    shown = entries(page, with_bytes=False)
    entry = shown.get("DROP/GONE.GLT", {})
    lines = [p["lines"] for p in entry.get("programs", {}).values()]
    check(entry.get("state") == "refused" and lines == [["Could'nt open DROP/GONE.GLT"]] * 3,
          f"DROP/GONE.GLT: {entry.get('state')}, {lines}; entries {sorted(shown)}")
    if check("DROP/KEPT.GLT" in shown, "DROP/KEPT.GLT has no entry"):
        compare_with_programs(shown["DROP/KEPT.GLT"], root / "DROP" / "KEPT.GLT", build,
                              with_bytes=False, name="DROP/KEPT.GLT")
    page.close()
    return page


FOCUSED = """(() => {
  const focused = document.activeElement;
  const style = getComputedStyle(focused);
  return { id: focused.id || focused.value || focused.tagName, outline: style.outlineStyle,
           width: parseFloat(style.outlineWidth) };
})()"""


def tab_to(page, target, limit=12):
    """Presses Tab until `target` (an id, or a checkbox's value) has the focus; the stops on the
    way, each with its focus outline."""
    stops = []
    for _ in range(limit):
        page.press("Tab", "Tab", 9)
        stops.append(page.evaluate(FOCUSED))
        if stops[-1]["id"] == target:
            break
    return stops


def keyboard_only(browser, url, samples, work, build):
    print("== keyboard only: choose, convert, download all, clear, with Tab and Enter")
    page = Page(browser)
    page.open(url)
    page.intercept_file_choosers()
    stops = tab_to(page, "choose-files")
    check([stop["id"] for stop in stops] == ["choose-files"], f"the first stop is {stops}")
    page.press_enter()
    browser.wait(lambda: page.choosers, 30, "the file chooser")
    page.set_chooser_files(page.choosers[0], [samples / "SUNSET.GLT", samples / "TEXT.GLT"])
    wait_all_over(page, 2)
    stops += tab_to(page, "download-all")
    order = [stop["id"] for stop in stops]
    check(order == ["choose-files", "choose-folder", "GIF", "BMP", "PNG", "download-all"],
          f"the order of the controls: {order}")
    check(all(stop["outline"] != "none" and stop["width"] >= 2 for stop in stops),
          f"a stop without a visible focus: {stops}")
    page.press_enter()
    page.wait_for(ZIP_MADE)
    made = page.evaluate(ZIP_OF_PAGE)
    check_zip(made, samples, ["SUNSET.GLT", "TEXT.GLT"], ["PNG"], build, work, "keyboard")
    stops = tab_to(page, "clear")
    check([stop["id"] for stop in stops] == ["zip", "clear"], f"after the zip: {stops}")
    page.press_enter()
    page.wait_for("document.querySelectorAll('[data-capture]').length === 0")
    page.close()
    return page


def axe_violations(page, axe):
    """The violations of impact "serious" or "critical" that axe-core finds in the page."""
    page.evaluate(gzip.decompress(axe.read_bytes()).decode("utf-8") + ";0")
    found = page.evaluate("""axe.run(document, { resultTypes: ["violations"] }).then((results) =>
      results.violations.filter((v) => ["serious", "critical"].includes(v.impact))
        .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`))""")
    return found


def accessible(browser, url, samples, work, axe):
    print("== axe-core over the empty page, the page with results, and with a refused file")
    refused = work / "axe" / "BAD.GLT"
    refused.parent.mkdir()
    refused.write_bytes(b"Not a capture.\n")
    for scheme in ("light", "dark"):
        page = Page(browser)
        page.send("Emulation.setEmulatedMedia", {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
        page.open(url)
        for what, files in (("the empty page", []), ("with results", [samples / "SUNSET.GLT"]),
                            ("with a refused file", [refused])):
            if files:
                count = page.evaluate("document.querySelectorAll('[data-capture]').length") + 1
                page.choose_files(FILES, files)
                wait_all_over(page, count)
            found = axe_violations(page, axe)
            check(not found, f"axe-core, {what}, {scheme}: {found}")
        page.close()
    return page


def offline(browser, samples, work, build, page_folder):
    print("== offline: loaded once, the network gone, reloaded, converts")
    server = serve(page_folder)
    origin = f"http://127.0.0.1:{server.server_address[1]}"
    page = Page(browser)
    page.open(f"{origin}/")
    controlled = page.evaluate("""new Promise((resolve) => {
      const controlled = () => navigator.serviceWorker.controller !== null;
      if (controlled()) return resolve(true);
      navigator.serviceWorker.addEventListener("controllerchange", () => resolve(controlled()));
      setTimeout(() => resolve(controlled()), 20000);
    })""")
    check(controlled, "no service worker controls the page")
    # Every file the page and its worker asked for is kept for use offline.
    browser.wait(lambda: any(u.endswith("/converters.wasm") for _, u in page.requests), 60,
                 "the worker's module")
    asked = sorted({urllib.parse.urlparse(u).path for _, u in page.requests if u.startswith(origin)})
    kept = page.evaluate("caches.open('glt-page').then((cache) => cache.keys())"
                         ".then((requests) => requests.map((r) => new URL(r.url).pathname))")
    missing = [path for path in asked if path not in kept]
    if not check(not missing, f"asked for but not kept for use offline: {missing} (kept {kept})"):
        server.shutdown()
        server.server_close()
        page.close()
        page.origin = origin
        return page
    server.shutdown()
    server.server_close()
    page.go_offline()
    page.send("Network.clearBrowserCache")  # only what the service worker kept is left
    page.reload()
    if not check(page.evaluate("document.querySelector('h1')?.textContent") ==
                 "VGA captures to GIF, BMP and PNG", "the page does not open offline"):
        page.close()
        page.origin = origin
        return page
    page.choose_files(FILES, [samples / "SUNSET.GLT"])
    wait_all_over(page, 1)
    compare_with_programs(entries(page, with_bytes=True)["SUNSET.GLT"], samples / "SUNSET.GLT", build)
    manifest = page.send("Page.getAppManifest")
    check(not manifest.get("errors") and "icon.png" in manifest.get("data", ""),
          f"the manifest: {manifest}")
    page.close()
    page.origin = origin
    return page


# A capture of the smallest picture a conversion makes: chain-4 at 2040 a line, 2040 x 32.
FLAT_MEMORY = """loaded.then(() => {
  const capture = new Uint8Array(262977);
  capture.set([0x51, 0x5A, 0x00, 0x01]);
  capture[4 + 20] = 255;
  capture[4 + 30] = 0x0E;
  const module = instance();
  const sizes = [];
  for (let i = 1; i <= COUNT; ++i) {
    place(module, "FLAT.GLT", capture);
    if (!module.glt_convert(1)) return { failed: i, lines: consoleLines(module) };
    if (i === 1000 || i === COUNT) sizes.push(memory.buffer.byteLength);
  }
  return { sizes };
})"""

FLAT_COUNT = 100000


def flat_memory(browser, url):
    print(f"== {FLAT_COUNT} conversions in the page's worker with flat memory")
    page = Page(browser)
    page.open(url)
    browser.wait(lambda: page.workers, 60, "the page's worker")
    session = page.workers[0]
    deadline = time.monotonic() + 60
    while page.evaluate_in_workers("typeof loaded") != ["object"] and time.monotonic() < deadline:
        time.sleep(0.05)  # the worker's script has not run yet
    start = time.monotonic()
    result = browser.send("Runtime.evaluate", {"expression": FLAT_MEMORY.replace("COUNT", str(FLAT_COUNT)),
                                               "awaitPromise": True, "returnByValue": True},
                          session, timeout=900)
    value = result["result"].get("value") or {"error": result.get("exceptionDetails", result)}
    print(f"{FLAT_COUNT} conversions of a 2040x32 capture by GLT2BMP in {time.monotonic() - start:.0f} s: "
          f"module memory {value.get('sizes')} bytes after 1000 and after all")
    sizes = value.get("sizes")
    check(sizes is not None and len(sizes) == 2 and sizes[0] == sizes[1],
          f"the worker's memory grows over {FLAT_COUNT} conversions: {value}")
    page.close()
    return page


# --- figures: a collection of 1000 captures ----------------------------------------------------

COLLECTION_SIZE = 1000
EARLIER_PAGE = "45b0eb7"  # the page before it drew only the pictures near the view
EARLIER_FILES = ("index.html", "page.js", "worker.js", "style.css")

# From the input's change event on: the longest task on the page's thread, the time until every
# capture is listed, and the time of the zip from the press of "Download all".
WATCH_TASKS = """(() => {
  window.figures = { tasks: [], chosen: null, listed: null };
  new PerformanceObserver((list) => {
    for (const task of list.getEntries()) figures.tasks.push([task.startTime, task.duration]);
  }).observe({ type: "longtask" });
  document.querySelector("input[type=file]").addEventListener("change", () => {
    figures.chosen = performance.now();
  }, { capture: true });
})()"""

# Down the whole list a screen at a time, as one looks through a collection, each screen
# painted before the next.
SCROLL_THROUGH = """(async () => {
  const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  for (let y = 0; y < document.body.scrollHeight; y += innerHeight) {
    window.scrollTo(0, y);
    await painted();
    await painted();
  }
})()"""

ALL_LISTED = ALL_OVER + " && (figures.listed ??= performance.now())"


def earlier_page(page_folder, work):
    """The earlier page beside the same module, from the repository's history; None where the
    history, or git, is not there."""
    folder = work / "earlier-page"
    folder.mkdir()
    for name in EARLIER_FILES:
        try:
            shown = subprocess.run(["git", "show", f"{EARLIER_PAGE}:web/{name}"],
                                   capture_output=True, cwd=Path(__file__).parent)
        except OSError:  # no git on this machine
            return None
        if shown.returncode != 0:
            return None
        (folder / name).write_bytes(shown.stdout)
    shutil.copyfile(page_folder / "converters.wasm", folder / "converters.wasm")
    return folder


def collection_files(samples, work):
    """COLLECTION_SIZE captures, links to the three samples under names of their own."""
    folder = work / "thousand"
    folder.mkdir()
    sources = sorted(samples.glob("*.GLT"))
    files = []
    for i in range(COLLECTION_SIZE):
        files.append(folder / f"SHOT{i + 1:04}.GLT")
        os.link(sources[i % len(sources)], files[-1])
    return files


def thousand_listed(url, files, with_zip):
    """A browser of its own converts and lists the files; its renderers' growth in memory over
    the empty page, and the page's own figures."""
    browser = Browser()
    try:
        page = Page(browser)
        page.open(url)
        browser.wait(lambda: page.workers, 60, "the page's worker")
        time.sleep(1)
        empty = browser.renderer_memory()
        page.evaluate(WATCH_TASKS)
        page.choose_files("input[type=file]", files)
        page.wait_for(ALL_LISTED.replace("COUNT", str(len(files))), timeout=900, interval=0.1)
        page.evaluate(SCROLL_THROUGH, timeout=900)
        page.send("HeapProfiler.collectGarbage")
        time.sleep(1)
        grown = browser.renderer_memory() - empty
        figures = page.evaluate("figures")
        if with_zip:
            start = time.monotonic()
            page.evaluate("document.getElementById('download-all').click()")
            page.wait_for(ZIP_MADE, timeout=900, interval=0.1)
            figures["zip"] = (time.monotonic() - start) * 1000
        page.close()
        return grown, figures
    finally:
        browser.close()


def longest(figures):
    """The longest task on the page's thread from the choice until all are listed; the browser
    reports only tasks of 50 ms or more."""
    chosen = figures["chosen"]
    during = [duration for start, duration in figures["tasks"] if chosen <= start <= figures["listed"]]
    delivery = [start + duration - chosen for start, duration in figures["tasks"]
                if start < chosen < start + duration]
    longest_task = "no task of 50 ms or more" if not during else f"the longest task {max(during):.0f} ms"
    rest = f"; the rest of the task that delivered the files {delivery[0]:.0f} ms" if delivery else ""
    return f"from the change event on, {longest_task} on the page's thread{rest}"


def collection_figures(url, page_folder, samples, work):
    print(f"== figures: {COLLECTION_SIZE} captures converted and listed, the earlier page beside")
    files = collection_files(samples, work)
    earlier = earlier_page(page_folder, work)
    grown, figures = thousand_listed(url, files, with_zip=True)
    listed = figures["listed"] - figures["chosen"]
    mb = 1 << 20
    print(f"  this page: renderers grew by {grown / mb:.0f} MB, the list looked through; all listed "
          f"{listed / 1000:.1f} s after the choice; {longest(figures)}")
    print(f"  the zip of the {COLLECTION_SIZE} PNGs: {figures['zip'] / 1000:.1f} s, "
          f"{figures['zip'] / listed:.2f} x the time of their conversion")
    if earlier is None:
        print(f"  the earlier page ({EARLIER_PAGE}) cannot be had (no git, or not in this repository's history): no ratio")
        return
    server = serve(earlier)
    try:
        earlier_grown, earlier_figures = thousand_listed(
            f"http://127.0.0.1:{server.server_address[1]}/", files, with_zip=False)
    finally:
        server.shutdown()
        server.server_close()
    print(f"  the earlier page ({EARLIER_PAGE}): renderers grew by {earlier_grown / mb:.0f} MB; "
          f"{longest(earlier_figures)}")
    print(f"  growth in memory, this page over the earlier: {grown / earlier_grown:.2f}")


TIMED_RUNS = 20


def timing(browser, url, samples, work, build):
    print("== time of the 320x819 sample's conversions")
    folder = work / "timing"
    folder.mkdir()
    files = []
    for i in range(TIMED_RUNS):
        files.append(folder / f"PAGES{i + 1:02}.GLT")
        shutil.copyfile(samples / "PAGES.GLT", files[-1])
    page = Page(browser)
    page.open(url)
    page.choose_files(FILES, files)
    wait_all_over(page, len(files))
    shown = entries(page, with_bytes=False)
    page.close()
    scratch = Path(tempfile.mkdtemp(prefix="glt-time-", dir="/dev/shm" if
                                    os.path.isdir("/dev/shm") else None))
    shutil.copyfile(samples / "PAGES.GLT", scratch / "PAGES.GLT")
    run = subprocess.run([str(Path(build) / "bench" / "time_conversion"),
                          str(scratch / "PAGES.GLT"), str(TIMED_RUNS)],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    shutil.rmtree(scratch)
    natively = {name: (float(median), float(best))
                for name, median, best in (line.split() for line in run.stderr.splitlines())}
    in_page = {program: [shown[f.name]["programs"][program]["milliseconds"] for f in files[1:]]
               for program in natively}
    print(f"PAGES.GLT, 320x819: {TIMED_RUNS - 1} calls after the first, page and native process")
    print("  program    page: median (best)    native: median (best)    ratio of medians (best)")
    for program, times in in_page.items():
        median, best = statistics.median(times), min(times)
        native_median, native_best = natively[program]
        print(f"  {program}    {median:6.2f} ms ({best:5.2f})   {native_median:6.2f} ms ({native_best:5.2f})"
              f"       {median / native_median:.2f} ({best / native_best:.2f})")
    return page


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    page_folder, build, work = (Path(arg).resolve() for arg in sys.argv[1:4])
    pictures_only = sys.argv[4:] == ["--pictures-only"]  # the odd files and samples alone
    samples = Path(__file__).resolve().parents[2] / "samples"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    server = serve(page_folder)
    origin = f"http://127.0.0.1:{server.server_address[1]}"
    url = f"{origin}/"
    browser = Browser()
    browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(work / "downloads")})
    axe = Path(__file__).resolve().parent / "vendor" / "axe.js.gz"  # axe-core's pinned release
    pages = []
    try:
        odd = work / "odd"
        odd.mkdir()
        pages.append(odd_files_page(browser, url, odd_files(odd, samples, build), build, work))
        if not pictures_only:
            pages.append(one_sample_shown(browser, url, samples, work, build))
            pages.append(many_at_once(browser, url, samples, work, build))
            pages.extend(out_of_memory(browser, url, samples, work, build))
            pages.append(keyboard_only(browser, url, samples, work, build))
            pages.append(accessible(browser, url, samples, work, axe))
            pages.append(offline(browser, samples, work, build, page_folder))
            pages.append(chosen_folder(browser, url, samples, work, build))
            pages.append(dropped_folder(browser, url, samples, work, build))
            pages.append(odd_names_zip(browser, url, samples, work, build))
            pages.append(unreadable_files(browser, url, samples, work, build))
            pages.append(dropped_file_removed(browser, url, samples, work, build))
            pages.append(chosen_again(browser, url, samples, work, build))
            pages.append(clear_while_adding(browser, url, samples, work, build))
            pages.append(without_module(browser, url, samples, work, build))
            pages.append(flat_memory(browser, url))
            pages.append(timing(browser, url, samples, work, build))
            collection_figures(url, page_folder, samples, work)
        requests = [(who, address, getattr(page, "origin", origin))
                    for page in pages for who, address in page.requests]
        print("== requests stay in the page's origin")
        check(any(who == "worker" and address.endswith("/converters.wasm")
                  for who, address, _ in requests), "the worker's own request was seen")
        for who, address, own in requests:
            parsed = urllib.parse.urlparse(address[5:] if address.startswith("blob:") else address)
            check(f"{parsed.scheme}://{parsed.netloc}" == own, f"{who} asked for {address}")
    finally:
        browser.close()
        server.shutdown()
    print(f"page test: {len(failures)} failed checks")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
