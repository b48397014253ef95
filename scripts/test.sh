#!/usr/bin/env bash
# Runs every test: installs what is missing, builds with warnings as errors,
# then runs CTest (database tests create and remove their own cluster).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
VELMORA_WERROR=ON "$root/scripts/build.sh"

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
