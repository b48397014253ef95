#!/usr/bin/env bash
# Runs every test: installs what is missing, builds with warnings as errors,
# runs CTest (database and server tests create and remove their own
# throw-away cluster), then builds the parts without Qt (wire protocol,
# dialect adapter, server) once more with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs their tests again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
jobs=$(nproc)

"$root/scripts/install-deps.sh"

echo "== build"
VELMORA_WERROR=ON VELMORA_BUILD_DIR="$build" "$root/scripts/build.sh"
echo "== tests"
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@")

echo "== sanitized build of the server side"
VELMORA_WERROR=ON VELMORA_BUILD_DIR="$build-asan" "$root/scripts/build.sh" \
  -DVELMORA_BUILD_CLIENT=OFF -DVELMORA_BUILD_BENCH=OFF -DVELMORA_SANITIZE=address,undefined \
  -DCMAKE_BUILD_TYPE=Debug
echo "== sanitized tests"
(cd "$build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" -L 'wire|dialect|server' "$@")
