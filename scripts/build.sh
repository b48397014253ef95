#!/usr/bin/env bash
# Configures and builds the project into build/ (or $VELMORA_BUILD_DIR): every
# target, or only those named in $VELMORA_BUILD_TARGETS.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so another clone reuses the cache.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_WERROR=${VELMORA_WERROR:-ON} "${launcher[@]}" "$@"
targets=()
for t in ${VELMORA_BUILD_TARGETS:-}; do
  targets+=(--target "$t")
done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
