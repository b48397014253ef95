#!/usr/bin/env bash
# Runs the demo: installs what is missing, builds, and (once the server and
# client exist) starts the database, the server and the client.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/install-deps.sh"
VELMORA_WERROR=OFF "$root/scripts/build.sh"

echo "Velmora is built, but the records server and the desktop client are not part of this build yet;"
echo "there is nothing to run. See README.md for what exists so far."
exit 1
