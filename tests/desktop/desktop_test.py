#!/usr/bin/env python3
"""The desktop's view of captures, with the private MIME database and loader cache that the
fixture desktop_caches made under --home: the type that GIO gives by name and content and by
content alone, gdk-pixbuf-thumbnailer through the package's thumbnailer entry, GNOME's thumbnail
factory where its sandbox can start, and the symbols the modules export.

Skips are reported as GoogleTest reports them, so that scripts/test lists them with the others.
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
from pathlib import Path

ARGS = None


def capture_bytes(memory_mode, line_offset, version=0x0100, seed=7):
    """A capture as the adapter stores one: the header, the registers that matter, a colour
    table and planes of pseudo-random bytes."""
    registers = bytearray(61)
    registers[20], registers[30] = line_offset, memory_mode
    state, rest = seed, bytearray(768 + 4 * 65536)
    for i in range(len(rest)):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        rest[i] = (state >> 16) & (0x3F if i < 768 else 0xFF)
    return b"QZ" + version.to_bytes(2, "little") + bytes(registers) + bytes(rest)


def environment(preload=False):
    env = dict(os.environ)
    env["XDG_DATA_HOME"] = str(Path(ARGS.home) / "data")
    env["GDK_PIXBUF_MODULE_FILE"] = str(Path(ARGS.home) / "loaders.cache")
    if preload and ARGS.preload.strip():
        env["LD_PRELOAD"] = ARGS.preload
        env["ASAN_OPTIONS"] = "detect_leaks=0"
    return env


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, check=False, **kwargs)


def pixels(png):
    """The picture as netpbm decodes it (pngtopam): its header and samples."""
    decoded = run(["pngtopam", str(png)])
    assert decoded.returncode == 0, decoded.stderr.decode()
    return decoded.stdout


def ppm_size(ppm):
    tokens = ppm.split(maxsplit=3)
    return int(tokens[1]), int(tokens[2])


def report_skip(name, reason):
    frame = sys._getframe(1)
    print(f"{frame.f_code.co_filename}:{frame.f_lineno}: Skipped\n{reason}\n[  SKIPPED ] {name}")


class Types(unittest.TestCase):
    """GIO's type of each file, by name and content (gio info) and by content alone."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = Path(self.folder.name)
        sunset = (Path(ARGS.samples) / "SUNSET.GLT").read_bytes()
        (self.path / "P.GLT").write_bytes(sunset)
        subprocess.run([ARGS.glt2png, str(self.path / "P.GLT")], capture_output=True, check=True)
        png = (self.path / "P.PNG").read_bytes()
        self.files = {  # name: (bytes, by name and content, by content alone)
            "SUNSET.GLT": (sunset, "image/x-glt", "image/x-glt"),
            "sunset.glt": (sunset, "image/x-glt", "image/x-glt"),
            "sunset": (sunset, "image/x-glt", "image/x-glt"),
            "sunset.png": (sunset, "image/png", "image/x-glt"),
            "version0": (capture_bytes(0x0E, 40, version=0), "image/x-glt", "image/x-glt"),
            "PICTURE.GLT": (png, "image/x-glt", "image/png"),
            "TEXT.GLT": (b"Captured on Tuesday.\n", "image/x-glt", "text/plain"),
            "notes": ("QZ notes\u2026 on the capture\n".encode(), "text/plain", "text/plain"),
            "newer": (capture_bytes(0x0E, 40, version=0x0101), "application/octet-stream",
                      "application/octet-stream"),
            "QZ": (b"QZ", "text/plain", "text/plain"),
        }
        for name, (data, _, _) in self.files.items():
            (self.path / name).write_bytes(data)

    def tearDown(self):
        self.folder.cleanup()

    def test_gio_info_by_name_and_content(self):
        for name, (_, expected, _) in self.files.items():
            with self.subTest(name=name):
                info = run(["gio", "info", "-a", "standard::content-type", str(self.path / name)],
                           env=environment())
                self.assertEqual(info.returncode, 0, info.stderr.decode())
                self.assertIn(f"standard::content-type: {expected}\n", info.stdout.decode())

    def test_magic_alone(self):
        script = ("import sys, gi\ngi.require_version('Gio', '2.0')\nfrom gi.repository import Gio\n"
                  "for path in sys.argv[1:]:\n"
                  "    data = open(path, 'rb').read(4096)\n"
                  "    print(Gio.content_type_guess(None, data)[0])\n")
        names = list(self.files)
        guessed = run([sys.executable, "-c", script] + [str(self.path / n) for n in names],
                      env=environment())
        self.assertEqual(guessed.returncode, 0, guessed.stderr.decode())
        for name, found in zip(names, guessed.stdout.decode().split()):
            with self.subTest(name=name):
                self.assertEqual(found, self.files[name][2])

    def test_comment_and_icon(self):
        script = ("import gi\ngi.require_version('Gio', '2.0')\nfrom gi.repository import Gio\n"
                  "print(Gio.content_type_get_description('image/x-glt'))\n"
                  "print(Gio.content_type_get_generic_icon_name('image/x-glt'))\n")
        described = run([sys.executable, "-c", script], env=environment())
        self.assertEqual(described.stdout.decode().splitlines(),
                         ["VGA screen capture", "image-x-generic"])


class Thumbnails(unittest.TestCase):
    """The package's thumbnailer entry over the loader: no larger than the size asked, and the
    same reduction as of glt2png's picture of the capture."""

    def thumbnail(self, source, size, output):
        entry = Path(ARGS.thumbnailer).read_text()
        exec_line = next(line for line in entry.splitlines() if line.startswith("Exec="))
        command = [word.replace("%s", str(size)).replace("%u", source.as_uri())
                   .replace("%o", str(output)) for word in shlex.split(exec_line[5:])]
        made = run(command, env=environment(preload=True))
        self.assertEqual(made.returncode, 0, made.stderr.decode())
        return pixels(output)

    def test_size_held_and_pixels_those_of_the_png(self):
        captures = {name: (Path(ARGS.samples) / f"{name}.GLT").read_bytes()
                    for name in ("SUNSET", "PAGES", "TEXT")}
        captures["WIDE"] = capture_bytes(0x0E, 255)   # 2040x32 chained
        captures["NARROW"] = capture_bytes(0x06, 1)   # 8x32768 unchained
        captures["SMALL"] = capture_bytes(0x0E, 8)    # 64x1024
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder)
            for name, data in captures.items():
                with self.subTest(capture=name):
                    (path / f"{name}.GLT").write_bytes(data)
                    subprocess.run([ARGS.glt2png, str(path / f"{name}.GLT")], capture_output=True,
                                   check=True)
                    for size in (128, 256):
                        of_capture = self.thumbnail(path / f"{name}.GLT", size, path / "a.png")
                        of_png = self.thumbnail(path / f"{name}.PNG", size, path / "b.png")
                        width, height = ppm_size(of_capture)
                        self.assertLessEqual(max(width, height), size)
                        self.assertEqual(of_capture, of_png, f"{size}: other pixels than the PNG's")

    def test_gnome_thumbnail_factory(self):
        """End to end where the loader is installed under /usr, the only folder the factory's
        sandbox sees: tests/install_test.sh runs it with the package installed."""
        cache = Path(f"/usr/lib/{multiarch()}/gdk-pixbuf-2.0/2.10.0/loaders.cache")
        if '"glt"' not in cache.read_text():
            report_skip("Thumbnails.test_gnome_thumbnail_factory",
                        "the loader is not installed under /usr, the only folder GNOME's thumbnail "
                        "sandbox sees; the package test runs the factory with it installed")
            return
        made = run(["/usr/bin/python3", str(Path(__file__).parent / "gnome_thumbnail.py"),
                    str(Path(ARGS.samples) / "SUNSET.GLT")])
        if made.returncode == 77:
            report_skip("Thumbnails.test_gnome_thumbnail_factory", made.stdout.decode().strip())
            return
        self.assertEqual(made.returncode, 0, made.stdout.decode() + made.stderr.decode())
        width, height = map(int, made.stdout.split())
        self.assertEqual(width, 128)
        self.assertLessEqual(height, 128)


def multiarch():
    return subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True,
                          text=True, check=True).stdout.strip()


class Modules(unittest.TestCase):
    def test_export_only_their_entries(self):
        expected = {"libpixbufloader-glt.so": {"fill_info", "fill_vtable"},
                    "libglt.so": {"qt_plugin_instance", "qt_plugin_query_metadata"}}
        for module in ARGS.modules:
            with self.subTest(module=module):
                listed = run(["nm", "-D", "--defined-only", module])
                symbols = {line.split()[-1] for line in listed.stdout.decode().splitlines()}
                self.assertEqual(symbols, expected[Path(module).name])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for option in ("home", "glt2png", "samples", "thumbnailer"):
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("--modules", nargs="+", required=True)
    parser.add_argument("--preload", default="")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
