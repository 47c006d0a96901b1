#!/usr/bin/env bash
# tests/install_test.sh install BUILD SOURCE VERSION PROGRAM...
#   What `cmake --install` gives of a native build: every program, its compressed manual page,
#   the README and the licence, and nothing that only the Debian package carries (the desktop's
#   parts only where the build installs them); then the README's uninstall commands, on a prefix
#   whose name holds a space and on a DESTDIR stage.
# tests/install_test.sh deb BUILD SOURCE VERSION PROGRAM...
#   The Debian source package, 3.0 (quilt) over the release tarball of SOURCE's committed tree,
#   and its three binary packages, built by dpkg-buildpackage (the suite run in the build) in a
#   tree that also holds a build/ folder: the source package without it, lintian's pedantic
#   verdict, each package's files and dependencies (the loader's without Qt). Then, as root,
#   installed with dpkg: every installed program converting a sample into the picture the build's
#   own program makes, the loader and the MIME type taken in by the system's triggers, a capture
#   typed and thumbnailed as a user's session sees it, by GNOME's thumbnail factory too, the
#   autopkgtests of debian/tests, an upgrade to packages one Debian revision later (built with
#   nocheck), and a purge that leaves nothing.
# tests/install_test.sh zip BUILD SOURCE VERSION PROGRAM...
#   The zip of a Windows build: unpacked, it holds the programs, their manual pages as text, the
#   README, the licence, a copyright of its own contents and the notices of what the programs
#   link, and each program in it converts a sample under wine.
set -euo pipefail
kind=$1 build=$(cd "$2" && pwd) source=$(cd "$3" && pwd) version=$4
shift 4
programs=("$@")
package=glt-converters
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
purge_on_failure=()  # packages this test installed, purged again should it fail
fail() {
  echo "FAILED: $*"
  if [ ${#purge_on_failure[@]} -gt 0 ]; then dpkg --purge "${purge_on_failure[@]}" >/dev/null 2>&1 || true; fi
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
  has "$1/changelog.Debian.gz"
  has "$1/README.md.gz"  # compressed, as the policy has documents of more than 4 KB
  grep -q "^Files: \*" "$1/copyright" || fail "the copyright names no files"
  grep -q "^License: Expat" "$1/copyright" || fail "the copyright does not grant the Expat licence"
  zcat "$1/changelog.Debian.gz" >"$work/changelog"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Source)" = "$package" ] || fail "changelog: package"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$debian_version" ] ||
    fail "the changelog's latest entry is not version $debian_version"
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

# The source package and its binary packages, built from the release tarball (the committed tree)
# as their upstream source, in a tree that also holds a build/ folder, as one where the scripts ran
# does: the test suite runs in the build. Sets tree to the unpacked source's folder.
build_deb() {
  local tarball
  tarball=$("$source/scripts/release" tarball "$work/release")
  [ "${tarball##*/}" = "$package-$version.tar.xz" ] || fail "the tarball is ${tarball##*/}"
  tree=$("$source/scripts/release" source "$work/debian")
  [ "$tree" = "$work/debian/$package-$version" ] || fail "the source tree is $tree"
  cmp -s "$tarball" "$work/debian/${package}_$version.orig.tar.xz" ||
    fail "the tarball differs when made again from the same commit"
  mkdir -p "$tree/build/test"
  echo "an object of an earlier build" >"$tree/build/test/left.o"
  (cd "$tree" && DEB_BUILD_OPTIONS="parallel=${JOBS:-4}" dpkg-buildpackage -us -uc) >"$work/build.log" 2>&1 || {
    tail -40 "$work/build.log"
    fail "dpkg-buildpackage"
  }
  grep -q "100% tests passed, 0 tests failed" "$work/build.log" || fail "dh_auto_test ran no suite"
}

# The tarball holds the committed tree alone, less debian/, with its version; the source package
# is that tarball and debian/.
check_source_package() {
  local listing
  listing=$(tar -tJf "$work/debian/${package}_$version.orig.tar.xz")
  if grep -E "^$package-$version/(build|\.git|debian)(/|$)" <<<"$listing"; then
    fail "the tarball holds build/, .git or debian/"
  fi
  [ "$(tar -xJOf "$work/debian/${package}_$version.orig.tar.xz" "$package-$version/VERSION")" = "$version" ] ||
    fail "the tarball's VERSION is not $version"
  listing=$(tar -tJf "$work/debian/${package}_$debian_version.debian.tar.xz")
  if grep -v "^debian/" <<<"$listing"; then fail "the Debian changes hold more than debian/"; fi
  grep -E -q "^Format: 3.0 \(quilt\)$" "$work/debian/${package}_$debian_version.dsc" ||
    fail "the source package is not 3.0 (quilt)"
  echo "the source package is the release tarball and debian/, without build/"
}

# lintian, pedantic and experimental tags shown, on the source and binary packages: no error, no
# warning, no pedantic tag on the source; an override that no longer matches fails. The tags at
# the levels of information and pedantry that stay are listed.
check_lintian() {
  local changes=$work/debian/${package}_${debian_version}_$arch.changes
  has "$changes"
  lintian -EvIL +pedantic --display-experimental --fail-on error,warning "$changes" >"$work/lintian" 2>&1 || {
    cat "$work/lintian"
    fail "lintian"
  }
  if grep -E "^[EW]: |unused-override|mismatched-override" "$work/lintian"; then fail "lintian"; fi
  if grep -E "^P: $package source: " "$work/lintian"; then fail "lintian: a pedantic tag on the source"; fi
  grep -E "^[IPX]: " "$work/lintian" | sed 's/^/lintian: /' || true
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

# deb_of PACKAGE [VERSION]: the binary package's file.
deb_of() { echo "$work/debian/${1}_${2:-$debian_version}_$arch.deb"; }

# The package names in a package's Depends, without versions; the alternatives too.
depends_names() { dpkg-deb -f "$1" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | sed '/^$/d'; }

# Each package's dependencies: the programs' only the C library, the C++ runtime, zlib and
# libdeflate (the smallest mode's last pass); the loader's GdkPixbuf and shared-mime-info, and
# nothing of Qt even through them; the plugin's Qt and nothing of GdkPixbuf. No plugin has a maintainer script: the triggers of GdkPixbuf and
# shared-mime-info do the work.
check_dependencies() {
  local programs_deb loader_deb plugin_deb closure
  programs_deb=$(deb_of "$package") loader_deb=$(deb_of "$package-gdk-pixbuf")
  plugin_deb=$(deb_of qt5-image-formats-plugin-glt)
  [ "$(depends_names "$programs_deb" | sort -u | tr '\n' ' ')" = "libc6 libdeflate0 libgcc-s1 libstdc++6 zlib1g " ] ||
    fail "the programs depend on $(depends_names "$programs_deb" | tr '\n' ' ')"
  depends_names "$loader_deb" | grep -qx shared-mime-info || fail "the loader lacks shared-mime-info"
  depends_names "$loader_deb" | grep -q "^libgdk-pixbuf" || fail "the loader lacks GdkPixbuf"
  # shellcheck disable=SC2046
  closure=$(apt-cache depends --recurse --important $(depends_names "$loader_deb") 2>/dev/null |
    grep -v '^ ' | sort -u)
  if grep -i -E "qt|mesa|llvm" <<<"$closure"; then fail "the loader's package brings these"; fi
  echo "the loader's package brings $(wc -l <<<"$closure") packages, none of Qt, Mesa or LLVM"
  depends_names "$plugin_deb" | grep -q "^libqt5gui5" || fail "the Qt plugin lacks Qt 5"
  if depends_names "$plugin_deb" | grep -E "gdk-pixbuf|mime"; then fail "the Qt plugin's package"; fi
  for deb in "$loader_deb" "$plugin_deb"; do
    [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] || fail "${deb##*/} is not Multi-Arch: same"
    rm -rf "$work/control" && dpkg-deb -e "$deb" "$work/control"
    [ "$(ls "$work/control" | sort | tr '\n' ' ')" = "control md5sums " ] ||
      fail "${deb##*/} has maintainer scripts: $(ls "$work/control")"
  done
  [ "$(dpkg-deb -f "$programs_deb" Multi-Arch)" = foreign ] || fail "the programs are not Multi-Arch: foreign"
  local multiarch path
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  dpkg -x "$loader_deb" "$work/loader-root"
  for path in usr/share/mime/packages/glt-converters.xml usr/share/thumbnailers/glt.thumbnailer \
    "usr/lib/$multiarch/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-glt.so" \
    "usr/share/doc/$package-gdk-pixbuf/copyright"; do
    has "$work/loader-root/$path"
  done
  dpkg -x "$plugin_deb" "$work/plugin-root"
  has "$work/plugin-root/usr/lib/$multiarch/qt5/plugins/imageformats/libglt.so"
  echo "the desktop's two packages are sound"
}

check_programs_deb() {
  local deb
  deb=$(deb_of "$package")
  has "$deb"
  describes_programs "$deb"
  dpkg -x "$deb" "$work/root"
  for program in "${programs[@]}"; do
    has "$work/root/usr/bin/$program"
    readelf -d "$work/root/usr/bin/$program" | grep -q "NEEDED.*libstdc++" ||
      fail "$program carries its own C++ runtime"
  done
  pages_render "$work/root/usr/share/man/man1"
  package_documents "$work/root/usr/share/doc/$package"
  has "$work/root/usr/share/lintian/overrides/$package"
  converts "$work/root/usr/bin" ""
  echo "the programs' Debian package is sound"
}

# The packages again, one Debian revision later and built with nocheck: the suite is not
# configured, so its Build-Depends are not needed.
build_bumped() {
  bumped=${debian_version%-*}-$((${debian_version##*-} + 1))
  cp -a "$tree" "$work/debian/bumped"
  rm -rf "$work/debian/bumped/build"
  {
    printf '%s (%s) unstable; urgency=medium\n\n  * Rebuilt for the upgrade test.\n\n' "$package" "$bumped"
    printf ' -- %s  %s\n\n' "$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Maintainer)" "$(date -R)"
    cat "$tree/debian/changelog"
  } >"$work/debian/bumped/debian/changelog"
  (cd "$work/debian/bumped" && DEB_BUILD_OPTIONS="nocheck parallel=${JOBS:-4}" \
    dpkg-buildpackage -us -uc -b -Pnocheck) >"$work/bumped.log" 2>&1 || {
    tail -40 "$work/bumped.log"
    fail "dpkg-buildpackage of $bumped"
  }
  if grep -q "tests passed" "$work/bumped.log"; then fail "the suite ran under nocheck"; fi
  grep -q -- "-DGLT_TESTS=OFF" "$work/bumped.log" || fail "nocheck did not leave the suite out"
}

# The autopkgtests of debian/tests/control, each run from the source tree as autopkgtest runs
# them, once the packages each one depends on are installed.
run_autopkgtests() {
  local test needed name count=0
  while read -r test; do
    needed=$(awk -v t="$test" '/^Tests:/ { on = ($2 == t) } on && /^Depends:/ { sub(/^Depends: */, ""); print }' \
      "$tree/debian/tests/control" | tr ',' '\n' | sed 's/ //g')
    for name in $needed; do
      [ -n "$(installed_version "$name")" ] || fail "autopkgtest $test needs $name"
    done
    rm -rf "$work/autopkgtest" && mkdir "$work/autopkgtest"
    (cd "$tree" && AUTOPKGTEST_TMP=$work/autopkgtest "debian/tests/$test") >"$work/autopkgtest.log" 2>&1 || {
      cat "$work/autopkgtest.log"
      fail "autopkgtest $test"
    }
    sed "s/^/autopkgtest $test: /" "$work/autopkgtest.log"
    count=$((count + 1))
  done < <(sed -n 's/^Tests: *//p' "$tree/debian/tests/control" | tr ' ' '\n')
  [ "$count" -ge 2 ] || fail "only $count autopkgtests"
}

# Every path below /usr, /etc and dpkg's own records whose name holds "glt", before and after.
glt_paths() { find /usr /etc /var/lib/dpkg/info -xdev -iname '*glt*' 2>/dev/null | sort; }

installed_version() {
  dpkg-query -W -f='${Status} ${Version}' "$1" 2>/dev/null | sed -n 's/^install ok installed //p'
}

# As root: the programs' and the loader's packages installed (the loader's without the Qt plugin),
# checked in place; the Qt plugin added; the autopkgtests; an upgrade to the bumped revision; then
# all three purged, leaving no path behind. Skipped where it would touch a user's own install.
install_cycle() {
  local names=("$package" "$package-gdk-pixbuf" qt5-image-formats-plugin-glt) name
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped installing the packages: needs root"
    return
  fi
  for name in "${names[@]}" "$package-desktop"; do
    if [ -n "$(installed_version "$name")" ]; then
      echo "skipped installing the packages: $name is installed on this machine, and stays as it is"
      return
    fi
  done
  exec 9>/var/lock/glt-converters-package-test  # one run at a time installs them on this machine
  flock 9
  local before
  before=$(glt_paths)
  purge_on_failure=("${names[@]}")
  dpkg -i "$(deb_of "$package")" "$(deb_of "$package-gdk-pixbuf")" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg -i"; }
  programs_installed
  desktop_installed
  dpkg -i "$(deb_of qt5-image-formats-plugin-glt)" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
  run_autopkgtests
  dpkg -i "$(deb_of "$package" "$bumped")" "$(deb_of "$package-gdk-pixbuf" "$bumped")" \
    "$(deb_of qt5-image-formats-plugin-glt "$bumped")" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "upgrade"; }
  for name in "${names[@]}"; do
    [ "$(installed_version "$name")" = "$bumped" ] || fail "$name was not upgraded to $bumped"
  done
  programs_installed
  desktop_installed
  echo "the three packages upgrade from $debian_version to $bumped"
  dpkg --purge "${names[@]}" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge"; }
  for name in "${names[@]}"; do
    if dpkg -L "$name" >/dev/null 2>&1; then fail "dpkg still lists $name after the purge"; fi
  done
  purge_on_failure=()
  desktop_removed
  [ "$(glt_paths)" = "$before" ] || fail "the purge leaves $(comm -13 <(echo "$before") <(glt_paths))"
  flock -u 9
  echo "the three packages install, work, upgrade and purge without a trace"
}

check_deb() {
  debian_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
  arch=$(dpkg --print-architecture)
  build_deb
  check_source_package
  check_lintian
  check_programs_deb
  check_dependencies
  build_bumped
  install_cycle
}

# thumbnail_dll FOLDER: the zip's DLL exports what regsvr32 and COM call and needs no DLL that
# Windows itself lacks (the C++ runtime is linked in); the README says how to register it.
thumbnail_dll() {
  local dll=$1/glt_thumbnail.dll exports imports
  exports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^\t\[ *[0-9]*\] //p' | grep -v '^+base' | sort | tr '\n' ' ')
  [ "$exports" = "DllCanUnloadNow DllGetClassObject DllInstall DllRegisterServer DllUnregisterServer " ] ||
    fail "glt_thumbnail.dll exports $exports"
  imports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]' |
    grep -v -x -e advapi32.dll -e gdi32.dll -e kernel32.dll -e msvcrt.dll -e ole32.dll -e shell32.dll || true)
  [ -z "$imports" ] || fail "glt_thumbnail.dll needs $imports"
  grep -q "regsvr32 glt_thumbnail.dll" "$1/README.md" || fail "the README does not say how to register the DLL"
}

check_zip() {
  (cd "$build" && cpack -G ZIP -B "$work/package" >/dev/null)
  local zip name
  zip=$(ls "$work"/package/*.zip)
  name=$package-$version-win64
  [ "${zip##*/}" = "$name.zip" ] || fail "zip name ${zip##*/}"
  mkdir "$work/unpacked"
  (cd "$work/unpacked" && cmake -E tar xf "$zip")
  local expected=(README.md LICENSE.txt copyright.txt glt_thumbnail.dll) notice
  for program in "${programs[@]}"; do expected+=("$program.exe" "$program.txt"); done
  for notice in gcc-runtime mingw-w64-runtime zlib libdeflate GPL-2 GPL-3 LGPL-2 LGPL-2.1; do
    expected+=("notices/$notice.txt")
  done
  [ "$(cd "$work/unpacked/$name" && find . -type f | sed 's|^\./||' | sort)" = \
    "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
    fail "the zip holds $(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')"
  # copyright.txt tells of every file at the zip's top and of each part linked into the programs,
  # whose notices are there: libwinpthread's among the mingw-w64 runtime's.
  local copyright=$work/unpacked/$name/copyright.txt
  for notice in "${expected[@]}" libwinpthread libstdc++ zlib libdeflate "glt-converters $version"; do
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
  thumbnail_dll "$work/unpacked/$name"
  echo "Windows zip is sound"
}

case $kind in
  install | deb | zip) "check_$kind" ;;
  *) fail "unknown kind $kind" ;;
esac
