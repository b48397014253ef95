#!/usr/bin/env bash
# Runs every test: installs what is missing, builds with warnings as errors,
# runs CTest (database and server tests create and remove their own
# throw-away cluster), then builds the parts without Qt (wire protocol,
# dialect adapter, server) once more with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs their tests again, and last builds the
# fuzz targets with clang and runs each on its corpus and for a few seconds
# (VELMORA_FUZZ_SECONDS, default 5, asks for longer).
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

echo "== fuzz build (clang)"
# A build of its own: the main build's compiler stays gcc.
CC=clang-14 CXX=clang++-14 VELMORA_WERROR=ON VELMORA_BUILD_DIR="$build-fuzz" \
  VELMORA_BUILD_TARGETS="fuzz_frame_decoder fuzz_message_decoder fuzz_dialect fuzz_plsql_block fuzz_win1253 fuzz_client_answer" \
  "$root/scripts/build.sh" \
  -DVELMORA_BUILD_CLIENT=OFF -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF -DVELMORA_BUILD_FUZZ=ON \
  -DVELMORA_SANITIZE=address,undefined
echo "== fuzz tests (${VELMORA_FUZZ_SECONDS:-5} s per target)"
(cd "$build-fuzz" && ctest --output-on-failure -j "$jobs" -L fuzz)
