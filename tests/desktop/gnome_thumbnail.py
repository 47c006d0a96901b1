#!/usr/bin/env python3
"""gnome_thumbnail.py CAPTURE: GNOME's thumbnail factory (GnomeDesktop.DesktopThumbnailFactory, as
Nautilus uses it) makes the normal-size thumbnail of the capture, through the thumbnailer entries
and GdkPixbuf loaders installed under /usr, in its bubblewrap sandbox. Prints "WIDTH HEIGHT";
ends with 77 and the reason when the factory cannot run here. Its cache is a fresh folder."""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path


def cannot_run():
    try:
        import gi
        gi.require_version("GnomeDesktop", "3.0")
    except (ImportError, ValueError) as error:
        return f"GnomeDesktop through python3-gi is not to be had ({error})"
    if shutil.which("bwrap") is None:
        return "bubblewrap (bwrap), the factory's sandbox, is not installed"
    sandbox = subprocess.run(["bwrap", "--ro-bind", "/usr", "/usr", "--symlink", "usr/lib", "/lib",
                              "--symlink", "usr/lib64", "/lib64", "--unshare-all", "/usr/bin/true"],
                             capture_output=True, text=True, check=False)
    if sandbox.returncode != 0:
        return f"the factory's bubblewrap sandbox cannot start here: {sandbox.stderr.strip()}"
    return None


def main():
    reason = cannot_run()
    if reason:
        print(reason)
        return 77
    from gi.repository import GnomeDesktop
    capture = Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory() as cache:
        os.environ["XDG_CACHE_HOME"] = cache
        factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.NORMAL)
        uri, mtime = capture.as_uri(), int(capture.stat().st_mtime)
        if not factory.can_thumbnail(uri, "image/x-glt", mtime):
            print("the factory knows no thumbnailer for image/x-glt")
            return 1
        pixbuf = factory.generate_thumbnail(uri, "image/x-glt")
        print(pixbuf.get_width(), pixbuf.get_height())
    return 0


if __name__ == "__main__":
    sys.exit(main())
