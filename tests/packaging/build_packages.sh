#!/usr/bin/env bash
# Builds the Debian packages of this build folder into OUT (once per test
# run; the other package tests read them there).
set -euo pipefail
build=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
ls "$out"/velmora-server_*.deb "$out"/velmora-client_*.deb
