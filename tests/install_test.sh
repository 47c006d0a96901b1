#!/usr/bin/env bash
# tests/install_test.sh install BUILD SOURCE VERSION PROGRAM...
#   What `cmake --install` gives of a native build: every program, its compressed manual page,
#   the README and the licence, and nothing that only the Debian package carries.
# tests/install_test.sh deb BUILD SOURCE VERSION PROGRAM...
#   The Debian package glt-converters, built from a copy of SOURCE by dpkg-buildpackage: its files,
#   lintian's verdict on the .changes, and, as root, installed with dpkg, every installed program
#   converting a sample into the picture the build's own program makes, then removed without a
#   trace. Beside it glt-converters-desktop: its files and dependencies, and, installed, the
#   loader and the MIME type taken in by the system's triggers, a capture typed and thumbnailed as
#   a user's session sees it, by GNOME's thumbnail factory too, and nothing left once removed.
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

# The desktop's files as an install puts them under a prefix.
desktop_files() {
  (cd "$1" && find . -type f | grep -e '/mime/packages/glt-converters\.xml$' -e '/thumbnailers/glt\.thumbnailer$' \
    -e '/loaders/libpixbufloader-glt\.so$' -e '/imageformats/libglt\.so$' || true)
}

check_install() {
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  for program in "${programs[@]}"; do has "$work/prefix/bin/$program"; done
  pages_render "$work/prefix/share/man/man1"
  documents "$work/prefix/share/doc/$package"
  local others desktop=""
  # A build made for a package (GLT_INSTALL_DESKTOP) installs the desktop's parts with the programs.
  if grep -q '^GLT_INSTALL_DESKTOP:BOOL=ON$' "$build/CMakeCache.txt"; then desktop=$(desktop_files "$work/prefix"); fi
  others=$(cd "$work/prefix" && find . -type f | grep -v -e '^\./bin/' -e '^\./share/man/man1/' \
    -e "^\./share/doc/$package/README.md\$" -e "^\./share/doc/$package/LICENSE\$" |
    grep -vxF -e "${desktop:-/}" || true)
  [ -z "$others" ] || fail "the install holds more than a user needs: $others"
  converts "$work/prefix/bin" ""
  echo "the install tree is sound"
  uninstalls
}

# The README's commands that remove an install (the lines that read the install manifests), with
# the build folder and the staging folder of its example put in.
readme_uninstall() {  # readme_uninstall STAGED: STAGED is yes for the DESTDIR form
  local lines
  lines=$(sed -n 's/^    \(.*install_manifest.*\)$/\1/p' "$source/README.md" | sed 's/ *#.*//')
  if [ "$1" = yes ]; then lines=$(grep "/srv/stage" <<<"$lines"); else lines=$(grep -v "/srv/stage" <<<"$lines"); fi
  [ -n "$lines" ] || fail "the README gives no command that removes an install"
  lines=${lines//build\/release/\"\$build\"}
  lines=${lines//\/srv\/stage/$stage}
  (eval "$lines")
}

# What is left of PREFIX: no file, and only the folders the README names as left empty.
only_folders_left() {
  local left
  left=$(cd "$1" && find . ! -type d)
  [ -z "$left" ] || fail "the README's uninstall leaves $left"
  left=$(cd "$1" && find . -mindepth 1 -type d -empty | sed 's|^\./||' | sort | tr '\n' ' ')
  local named
  named=$(sed -n 's/^Left empty: //p' "$source/README.md" | tr -d '`,' | tr ' ' '\n' | sed '/^$/d' |
    sed "s|<multiarch>|$(gcc -print-multiarch)|" | sort | tr '\n' ' ')
  for folder in $left; do
    [[ " $named " == *" $folder "* ]] || fail "the README does not name the folder $folder that stays"
  done
}

# The README's uninstall, on an install of the programs and the desktop's parts in a prefix whose
# name holds a space, then on the same install staged with DESTDIR while the live prefix stays.
uninstalls() {
  local live="$work/live prefix" stage="$work/stage area"
  cmake --install "$build" --prefix "$live" >/dev/null
  cmake --install "$build" --prefix "$live" --component desktop >/dev/null
  [ -n "$(desktop_files "$live")" ] || fail "the desktop component installs nothing"
  cp -a "$live" "$work/live copy"
  DESTDIR=$stage cmake --install "$build" --prefix "$live" >/dev/null
  DESTDIR=$stage cmake --install "$build" --prefix "$live" --component desktop >/dev/null
  readme_uninstall yes
  diff -r "$work/live copy" "$live" >/dev/null || fail "the staged uninstall touched the live prefix"
  only_folders_left "$stage$live"
  readme_uninstall no
  only_folders_left "$live"
  echo "the README's uninstall removes every file, from a prefix with a space and from a DESTDIR stage"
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

# installed_and_removed DEB PACKAGE INSTALLED [REMOVED]: dpkg installs the package, INSTALLED checks
# it in place, dpkg removes it, leaving none of its files, and REMOVED checks what is left. Skipped
# where it would touch a user's own install.
installed_and_removed() {
  local deb=$1 name=$2 installed=$3 removed=${4:-true}
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped installing $name: needs root"
    return
  fi
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed"; then
    echo "skipped installing $name: it is installed on this machine, and stays as it is"
    return
  fi
  exec 9>/var/lock/glt-converters-package-test  # one run at a time installs it on this machine
  flock 9
  local files path
  files=$(dpkg-deb -c "$deb" | awk '{ sub(/^\./, "", $6); print $6 }' | grep -v '/$')
  for path in $files; do [ ! -e "$path" ] || fail "$path is there before the package"; done
  dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
  for path in $files; do
    dpkg -L "$name" | grep -qx "$path" || fail "dpkg -L does not list $path"
    [ -e "$path" ] || fail "$path is not installed"
  done
  "$installed"
  dpkg -r "$name" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
  if dpkg -L "$name" >/dev/null 2>&1; then fail "dpkg still lists $name after dpkg -r"; fi
  for path in $files; do [ ! -e "$path" ] || fail "$path is left after dpkg -r"; done
  "$removed"
  flock -u 9
  echo "$name installs, works and is removed without a trace"
}

programs_installed() {
  converts /usr/bin ""
  man -w glt2gif 2>/dev/null | grep -q "^/usr/share/man/man1/glt2gif.1.gz$" || fail "man finds no glt2gif(1)"
}

# The system's GdkPixbuf loader cache, and whether it lists the loader "glt".
loader_cache() { echo "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/gdk-pixbuf-2.0/2.10.0/loaders.cache"; }
cache_lists_glt() { grep -q '^"glt" ' "$(loader_cache)"; }
mime_knows_glt() { grep -qx image/x-glt /usr/share/mime/types; }

# The triggers of GdkPixbuf and shared-mime-info have taken the loader and the MIME type in; the
# desktop, as any user's session has it, sees a capture as image/x-glt and thumbnails it.
desktop_installed() {
  cache_lists_glt || fail "the trigger did not put the loader in $(loader_cache)"
  mime_knows_glt || fail "the trigger did not put image/x-glt in the MIME database"
  mkdir -p "$work/desktop"
  cp "$source/samples/SUNSET.GLT" "$work/desktop/shot"
  local type
  type=$(env -u XDG_DATA_HOME -u XDG_DATA_DIRS -u GDK_PIXBUF_MODULE_FILE \
    gio info -a standard::content-type "$work/desktop/shot" | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = image/x-glt ] || fail "gio sees the capture as $type"
  env -u GDK_PIXBUF_MODULE_FILE gdk-pixbuf-thumbnailer -s 128 "$work/desktop/shot" "$work/desktop/thumb.png" ||
    fail "gdk-pixbuf-thumbnailer"
  [ "$(pngtopam "$work/desktop/thumb.png" | head -c 2)" = P6 ] || fail "the thumbnail is no RGB picture"
  local made status=0
  made=$(env -u XDG_DATA_HOME -u XDG_DATA_DIRS -u GDK_PIXBUF_MODULE_FILE \
    /usr/bin/python3 "$source/tests/desktop/gnome_thumbnail.py" "$work/desktop/shot") || status=$?
  case $status in
    0)
      [ "$made" = "128 82" ] || fail "GNOME's thumbnail factory made a thumbnail of $made"
      echo "GNOME's thumbnail factory made the capture's thumbnail in its sandbox: $made"
      ;;
    77) echo "skipped GNOME's thumbnail factory: $made" ;;
    *) fail "GNOME's thumbnail factory: $made" ;;
  esac
}

desktop_removed() {
  if cache_lists_glt; then fail "the loader is still in $(loader_cache)"; fi
  if mime_knows_glt; then fail "image/x-glt is still in the MIME database"; fi
}

# The desktop's package: its own dependencies, which the programs' package does not take on, and
# no maintainer script: the triggers of GdkPixbuf and shared-mime-info do the work.
check_desktop_deb() {
  local deb=$1 programs_deb=$2 path
  has "$deb"
  [ "$(dpkg-deb -f "$deb" Package)" = "$package-desktop" ] || fail "desktop package name"
  dpkg-deb -f "$deb" Depends | grep -q libgdk-pixbuf || fail "the desktop package lacks GdkPixbuf"
  dpkg-deb -f "$deb" Depends | grep -q libqt5gui5 || fail "the desktop package lacks Qt 5"
  if dpkg-deb -f "$programs_deb" Depends | grep -E -q "gdk-pixbuf|qt5"; then
    fail "the programs' package depends on the desktop's libraries"
  fi
  dpkg-deb -e "$deb" "$work/desktop-control"
  [ "$(ls "$work/desktop-control" | sort | tr '\n' ' ')" = "control md5sums " ] ||
    fail "the desktop package has maintainer scripts: $(ls "$work/desktop-control")"
  dpkg -x "$deb" "$work/desktop-root"
  for path in usr/share/mime/packages/glt-converters.xml usr/share/thumbnailers/glt.thumbnailer \
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-glt.so" \
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt5/plugins/imageformats/libglt.so" \
    "usr/share/doc/$package-desktop/copyright"; do
    has "$work/desktop-root/$path"
  done
  echo "the desktop's Debian package is sound"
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
  local desktop_deb=$work/${package}-desktop_${version}_$(dpkg --print-architecture).deb
  check_desktop_deb "$desktop_deb" "$deb"
  installed_and_removed "$deb" "$package" programs_installed
  installed_and_removed "$desktop_deb" "$package-desktop" desktop_installed desktop_removed
}

check_zip() {
  (cd "$build" && cpack -G ZIP -B "$work/package" >/dev/null)
  local zip name
  zip=$(ls "$work"/package/*.zip)
  name=$package-$version-win64
  [ "${zip##*/}" = "$name.zip" ] || fail "zip name ${zip##*/}"
  mkdir "$work/unpacked"
  (cd "$work/unpacked" && cmake -E tar xf "$zip")
  local expected=(README.md LICENSE.txt copyright.txt) notice
  for program in "${programs[@]}"; do expected+=("$program.exe" "$program.txt"); done
  for notice in gcc-runtime mingw-w64-runtime zlib GPL-2 GPL-3 LGPL-2 LGPL-2.1; do
    expected+=("notices/$notice.txt")
  done
  [ "$(cd "$work/unpacked/$name" && find . -type f | sed 's|^\./||' | sort)" = \
    "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
    fail "the zip holds $(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')"
  # copyright.txt tells of every file at the zip's top and of each part linked into the programs,
  # whose notices are there: libwinpthread's among the mingw-w64 runtime's.
  local copyright=$work/unpacked/$name/copyright.txt
  for notice in "${expected[@]}" libwinpthread libstdc++ zlib "glt-converters $version"; do
    grep -qF -- "${notice%%/*}" "$copyright" || fail "copyright.txt does not tell of $notice"
  done
  grep -q "winpthreads" "$work/unpacked/$name/notices/mingw-w64-runtime.txt" ||
    fail "no notice of libwinpthread"
  grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$work/unpacked/$name/notices/gcc-runtime.txt" ||
    fail "no GCC Runtime Library Exception"
  if grep -q "^Files: \*" "$copyright"; then fail "copyright.txt describes the source tree"; fi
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
