#!/usr/bin/env bash
# tests/install_test.sh install BUILD SOURCE VERSION PROGRAM...
#   What `cmake --install` gives of a native build: every program, its compressed manual page,
#   the README and the licence, and nothing that only the Debian package carries.
# tests/install_test.sh deb BUILD SOURCE VERSION PROGRAM...
#   The Debian package glt-converters, built from a copy of SOURCE by dpkg-buildpackage: its files,
#   lintian's verdict on the .changes, and, as root, installed with dpkg, every installed program
#   converting a sample into the picture the build's own program makes, then removed without a
#   trace.
# tests/install_test.sh zip BUILD SOURCE VERSION PROGRAM...
#   The zip of a Windows build: unpacked, it holds the programs, their manual pages as text, the
#   README, the licence and the copyright, and each program in it converts a sample under wine.
set -euo pipefail
kind=$1 build=$(cd "$2" && pwd) source=$(cd "$3" && pwd) version=$4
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

# documents FOLDER: the README and the licence, as every install has them.
documents() {
  has "$1/README.md"
  has "$1/LICENSE"
  grep -q "^MIT License" "$1/LICENSE" || fail "LICENSE is not the MIT licence"
}

# package_documents FOLDER: the package's copyright, under the licence, and the changelog,
# whose latest entry is this version.
package_documents() {
  has "$1/copyright"
  has "$1/changelog.gz"
  has "$1/README.md.gz"  # compressed, as the policy has documents of more than 4 KB
  grep -q "^Files: \*" "$1/copyright" || fail "the copyright names no files"
  grep -q "^License: Expat" "$1/copyright" || fail "the copyright does not grant the Expat licence"
  zcat "$1/changelog.gz" >"$work/changelog"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Source)" = "$package" ] || fail "changelog: package"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's latest entry is not version $version"
}

check_install() {
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  for program in "${programs[@]}"; do has "$work/prefix/bin/$program"; done
  pages_render "$work/prefix/share/man/man1"
  documents "$work/prefix/share/doc/$package"
  local others
  others=$(cd "$work/prefix" && find . -type f | grep -v -e '^\./bin/' -e '^\./share/man/man1/' \
    -e "^\./share/doc/$package/README.md\$" -e "^\./share/doc/$package/LICENSE\$" || true)
  [ -z "$others" ] || fail "the install holds more than a user needs: $others"
  converts "$work/prefix/bin" ""
  echo "the install tree is sound"
}

# The package is built from a copy of the sources without the build folders, as from a clean
# clone, so that the build leaves nothing in the source tree.
build_deb() {
  mkdir "$work/source"
  tar -C "$source" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$work/source" -xf - ||
    fail "cannot copy the sources"
  (cd "$work/source" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 || {
    tail -40 "$work/build.log"
    fail "dpkg-buildpackage"
  }
}

# The description names each program with its banner's second line.
describes_programs() {
  local description line
  description=$(dpkg-deb -f "$1" Description)
  for program in "${programs[@]}"; do
    line=$("$build/$program" --version | sed -n '2p' | tr -d '\r')
    grep -qF " $program: $line" <<<"$description" || fail "the description lacks \"$program: $line\""
  done
}

# installed_and_removed DEB: dpkg installs it, the programs on the PATH's /usr/bin convert, and
# dpkg removes it, leaving none of its files. Skipped where it would touch a user's own install.
installed_and_removed() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped installing the package: needs root"
    return
  fi
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    echo "skipped installing the package: $package is installed on this machine, and stays as it is"
    return
  fi
  exec 9>/var/lock/glt-converters-package-test  # one run at a time installs it on this machine
  flock 9
  local files path
  files=$(dpkg-deb -c "$1" | awk '{ sub(/^\./, "", $6); print $6 }' | grep -v '/$')
  for path in $files; do [ ! -e "$path" ] || fail "$path is there before the package"; done
  dpkg -i "$1" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
  for path in $files; do
    dpkg -L "$package" | grep -qx "$path" || fail "dpkg -L does not list $path"
    [ -e "$path" ] || fail "$path is not installed"
  done
  converts /usr/bin ""
  man -w glt2gif 2>/dev/null | grep -q "^/usr/share/man/man1/glt2gif.1.gz$" || fail "man finds no glt2gif(1)"
  dpkg -r "$package" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
  if dpkg -L "$package" >/dev/null 2>&1; then fail "dpkg still lists $package after dpkg -r"; fi
  for path in $files; do [ ! -e "$path" ] || fail "$path is left after dpkg -r"; done
  flock -u 9
  echo "the package installs, converts and is removed without a trace"
}

check_deb() {
  build_deb
  local deb changes
  [ "$(cd "$work/source" && dpkg-parsechangelog -S Version)" = "$version" ] ||
    fail "debian/changelog's latest entry is not version $version"
  deb=$work/${package}_${version}_$(dpkg --print-architecture).deb
  changes=$work/${package}_${version}_$(dpkg --print-architecture).changes
  has "$deb"
  has "$changes"
  [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "package name"
  describes_programs "$deb"
  dpkg -x "$deb" "$work/root"
  for program in "${programs[@]}"; do has "$work/root/usr/bin/$program"; done
  pages_render "$work/root/usr/share/man/man1"
  package_documents "$work/root/usr/share/doc/$package"
  has "$work/root/usr/share/lintian/overrides/$package"
  # Errors and warnings fail; the tags the package overrides carry their reasons in
  # usr/share/lintian/overrides/, and an override that no longer matches fails too.
  lintian -I --fail-on error,warning "$changes" >"$work/lintian" 2>&1 || {
    cat "$work/lintian"
    fail "lintian"
  }
  if grep -E "unused-override|mismatched-override" "$work/lintian"; then fail "lintian overrides"; fi
  converts "$work/root/usr/bin" ""
  dpkg-deb -f "$deb" Depends | grep -q zlib1g || fail "the package depends on zlib"
  echo "the Debian package is sound"
  installed_and_removed "$deb"
}

check_zip() {
  (cd "$build" && cpack -G ZIP -B "$work/package" >/dev/null)
  local zip name
  zip=$(ls "$work"/package/*.zip)
  name=$package-$version-win64
  [ "${zip##*/}" = "$name.zip" ] || fail "zip name ${zip##*/}"
  mkdir "$work/unpacked"
  (cd "$work/unpacked" && cmake -E tar xf "$zip")
  local expected=(README.md LICENSE.txt copyright.txt)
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
  install | deb | zip) "check_$kind" ;;
  *) fail "unknown kind $kind" ;;
esac
