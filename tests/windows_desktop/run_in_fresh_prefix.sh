#!/usr/bin/env bash
# run_in_fresh_prefix.sh DRIVER [ARGUMENTS...]: runs the Windows driver under wine in a wine
# prefix of its own, made for this run, with HOME a scratch folder, so that what regsvr32 writes
# reaches no other run and no user's prefix. Both are removed afterwards.
set -euo pipefail
scratch=$(mktemp -d)
export HOME=$scratch/home WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME" "$WINEPREFIX"
# The server first, apart from the test's pipes, which its background services would hold open.
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
wine "$@"
