#!/usr/bin/env bash
# tests/install_test.sh deb BUILD SOURCE VERSION PROGRAM...
#   The install tree and the Debian package of a native build: every program, its compressed
#   manual page, the copyright and changelog, lintian's verdict, and every installed program
#   converting a sample into the picture the build's own program makes.
# tests/install_test.sh zip BUILD SOURCE VERSION PROGRAM...
#   The zip of a Windows build: unpacked, it holds the programs, their manual pages as text, the
#   README and the copyright, and each program in it converts a sample under wine.
set -euo pipefail
kind=$1 build=$2 source=$3 version=$4
shift 4
programs=("$@")
package=glt-converters
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}
has() { [ -f "$1" ] || fail "${1#"$work"/} is missing"; }

# The first bytes of each kind of picture, in hexadecimal.
signature() {
  case $1 in
    GIF) echo 474946383761 ;;      # GIF87a
    BMP) echo 424d ;;              # BM
    PNG) echo 89504e470d0a1a0a ;;  # \x89PNG\r\n\x1a\n
    *) fail "no signature known for $1 pictures" ;;
  esac
}

# converts FOLDER SUFFIX RUNNER...: each program FOLDER/PROGRAM SUFFIX, run through RUNNER (if
# any) on a copy of SUNSET.GLT, prints its banner and writes the picture that the build's own
# program writes.
converts() {
  local folder=$1 suffix=$2 program format expected
  shift 2
  for program in "${programs[@]}"; do
    format=${program#glt2}
    format=${format^^}
    for run in packaged built; do
      rm -rf "$work/$run" && mkdir "$work/$run"
      cp "$source/samples/SUNSET.GLT" "$work/$run/"
    done
    (cd "$work/packaged" && "$@" "$folder/$program$suffix" SUNSET) >"$work/console"
    (cd "$work/built" && "$@" "$build/$program$suffix" SUNSET) >/dev/null
    grep -q "^${program^^} v$version" "$work/console" || fail "$program: banner"
    grep -q "^to .*SUNSET.$format" "$work/console" || fail "$program: converts"
    has "$work/packaged/SUNSET.$format"
    expected=$(signature "$format")
    [ "$(head -c $((${#expected} / 2)) "$work/packaged/SUNSET.$format" | od -An -tx1 | tr -d ' \n')" \
      = "$expected" ] || fail "$program writes no $format picture"
    cmp -s "$work/packaged/SUNSET.$format" "$work/built/SUNSET.$format" ||
      fail "$program: the packaged program's picture differs from the build's"
  done
}

# pages_render FOLDER: each program's gzipped manual page, free of groff warnings.
pages_render() {
  local page warnings
  for program in "${programs[@]}"; do
    page=$1/$program.1.gz
    has "$page"
    [ "$(file -b --mime-type "$page")" = application/gzip ] || fail "$program.1.gz is not gzipped"
    warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$program.1: $warnings"
    man -l "$page" 2>/dev/null | grep -q "EXIT STATUS" || fail "$program.1 renders"
  done
}

# documents FOLDER: the copyright and the changelog, whose latest entry is this version.
documents() {
  has "$1/copyright"
  has "$1/changelog.gz"
  has "$1/README.md"
  grep -q "^Files: \*" "$1/copyright" || fail "the copyright names no files"
  zcat "$1/changelog.gz" >"$work/changelog"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Source)" = "$package" ] || fail "changelog: package"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's latest entry is not version $version"
}

check_deb() {
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  for program in "${programs[@]}"; do has "$work/prefix/bin/$program"; done
  pages_render "$work/prefix/share/man/man1"
  documents "$work/prefix/share/doc/$package"

  (cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
  local deb
  deb=$(ls "$work"/package/*.deb)
  [ "${deb##*/}" = "${package}_${version}_$(dpkg --print-architecture).deb" ] || fail "package name ${deb##*/}"
  [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
  dpkg -x "$deb" "$work/root"
  for program in "${programs[@]}"; do has "$work/root/usr/bin/$program"; done
  pages_render "$work/root/usr/share/man/man1"
  documents "$work/root/usr/share/doc/$package"
  # Errors and warnings fail; the tags the package overrides carry their reasons in
  # usr/share/lintian/overrides/, and an override that no longer matches fails too.
  lintian -I --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || {
    cat "$work/lintian"
    fail "lintian"
  }
  if grep -E "unused-override|mismatched-override" "$work/lintian"; then fail "lintian overrides"; fi
  converts "$work/root/usr/bin" ""
  dpkg-deb -f "$deb" Depends | grep -q zlib1g || fail "the package depends on zlib"
  echo "install tree, manual pages and Debian package are sound"
}

check_zip() {
  (cd "$build" && cpack -G ZIP -B "$work/package" >/dev/null)
  local zip name
  zip=$(ls "$work"/package/*.zip)
  name=$package-$version-win64
  [ "${zip##*/}" = "$name.zip" ] || fail "zip name ${zip##*/}"
  mkdir "$work/unpacked"
  (cd "$work/unpacked" && cmake -E tar xf "$zip")
  local expected=(README.md copyright.txt)
  for program in "${programs[@]}"; do expected+=("$program.exe" "$program.txt"); done
  [ "$(cd "$work/unpacked/$name" && ls | sort)" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
    fail "the zip holds $(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')"
  for program in "${programs[@]}"; do
    local page=$work/unpacked/$name/$program.txt
    grep -q "^EXIT STATUS"$'\r'"$" "$page" || fail "$program.txt: no section EXIT STATUS in CR LF lines"
    if grep -q $'\b' "$page"; then fail "$program.txt holds overstriking"; fi
  done
  converts "$work/unpacked/$name" .exe wine
  echo "Windows zip is sound"
}

case $kind in
  deb | zip) "check_$kind" ;;
  *) fail "unknown kind $kind" ;;
esac
