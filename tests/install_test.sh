#!/usr/bin/env bash
# tests/install_test.sh BUILD SOURCE: the install tree, the manual pages and the Debian package,
# and the installed glt2gif and glt2png converting a sample.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/glt2gif bin/glt2bmp bin/glt2png share/man/man1/glt2gif.1 share/man/man1/glt2bmp.1 \
  share/man/man1/glt2png.1; do
  [ -f "$work/prefix/$file" ] || fail "cmake --install left out $file"
done
for page in glt2gif glt2bmp glt2png; do
  warnings=$(groff -man -ww -z "$work/prefix/share/man/man1/$page.1" 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  man -l "$work/prefix/share/man/man1/$page.1" 2>/dev/null | grep -q "EXIT STATUS" || fail "$page.1 renders"
done

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)
[ "$(dpkg-deb -f "$deb" Version)" = "1.0" ] || fail "package version"
dpkg -x "$deb" "$work/root"
for file in usr/bin/glt2gif usr/bin/glt2bmp usr/bin/glt2png usr/share/man/man1/glt2gif.1 \
  usr/share/man/man1/glt2bmp.1 usr/share/man/man1/glt2png.1; do
  [ -f "$work/root/$file" ] || fail "package lacks $file"
done
cp "$source/samples/SUNSET.GLT" "$work/"
(cd "$work" && ./root/usr/bin/glt2gif SUNSET) > "$work/console"
grep -q "^GLT2GIF v1.0" "$work/console" || fail "installed banner"
grep -q "Compressing : Done." "$work/console" || fail "installed glt2gif converts"
[ "$(head -c 6 "$work/SUNSET.GIF")" = "GIF87a" ] || fail "installed glt2gif writes a GIF"
(cd "$work" && ./root/usr/bin/glt2png SUNSET) > "$work/console"
grep -q "Compressing : Done." "$work/console" || fail "installed glt2png converts"
[ "$(head -c 8 "$work/SUNSET.PNG" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] ||
  fail "installed glt2png writes a PNG"
dpkg-deb -f "$deb" Depends | grep -q zlib1g || fail "the package depends on zlib"
echo "install tree, manual pages and package are sound"
