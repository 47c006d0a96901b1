#!/usr/bin/env bash
# tests/desktop/private_caches.sh HOME MIME-XML QUERY-LOADERS LOADER [PRELOAD]
#   Makes the desktop tests' own MIME database (HOME/data/mime, for XDG_DATA_HOME=HOME/data) from
#   the package's MIME type, and their own GdkPixbuf loader cache (HOME/loaders.cache, for
#   GDK_PIXBUF_MODULE_FILE) of the system's loaders and the one built. Nothing outside HOME is
#   touched. PRELOAD: the sanitizers' runtimes, which a sanitized loader needs in
#   gdk-pixbuf-query-loaders.
set -euo pipefail
home=$1 xml=$2 query=$3 loader=$4 preload=${5:-}
rm -rf "$home"
mkdir -p "$home/data/mime/packages"
cp "$xml" "$home/data/mime/packages/glt-converters.xml"
XDG_DATA_HOME=$home/data update-mime-database "$home/data/mime"
system_loaders=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
LD_PRELOAD=$preload ASAN_OPTIONS=detect_leaks=0 "$query" "$system_loaders"/*.so "$loader" >"$home/loaders.cache"
grep -q '^"glt" ' "$home/loaders.cache" || {
  echo "the loader $loader is not in the cache" >&2
  exit 1
}
