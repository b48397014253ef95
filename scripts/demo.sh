#!/usr/bin/env bash
# Runs the demo: installs what is missing, builds, creates a database cluster
# with the demo institute, starts the records server on 127.0.0.1:7774 and
# opens the desktop client. Stopping the demo (closing the client, or Ctrl+C)
# stops the server and the database.
#
# VELMORA_DEMO_DIR     where the demo installation lives
#                      (default /var/tmp/velmora-demo as root, ~/.velmora-demo otherwise)
# VELMORA_DEMO_PGPORT  the database's port (default 55432)
# VELMORA_DEMO_KEEP=1  reuse an existing demo installation instead of a fresh one
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
# The programs only, with the test build's flags so both share the build.
VELMORA_WERROR=ON VELMORA_BUILD_TARGETS="velmora velmora-server velmora-sql" VELMORA_BUILD_DIR="$build" \
  "$root/scripts/build.sh"

if [ "$(id -u)" -eq 0 ]; then
  demo=${VELMORA_DEMO_DIR:-/var/tmp/velmora-demo}
else
  demo=${VELMORA_DEMO_DIR:-$HOME/.velmora-demo}
fi
pgport=${VELMORA_DEMO_PGPORT:-55432}
ctl="$root/tools/velmoractl"
export VELMORA_SERVER_BIN="$build/bin/velmora-server"

if [ -f "$demo/velmora.conf" ]; then
  "$ctl" stop --dir "$demo" >/dev/null 2>&1 || true
  if [ "${VELMORA_DEMO_KEEP:-0}" != 1 ]; then
    rm -rf "$demo"
  fi
fi
if [ ! -f "$demo/velmora.conf" ]; then
  # The demo's dates follow the day it is created, so it is made afresh.
  "$ctl" init --dir "$demo" --port "$pgport" --demo
fi

cleanup() {
  echo
  echo "Stopping the demo server and database..."
  "$ctl" stop --dir "$demo" || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$ctl" start --dir "$demo" --server-port 7774

echo
echo "Demo logins (role, login, password):"
head -n 12 "$demo/demo-logins.csv" | tail -n +2 | sed 's/,/\t/g' 
echo "All logins: $demo/demo-logins.csv"
echo

client="$build/bin/velmora"
if [ -x "$client" ]; then
  rundir="$demo/client"
  mkdir -p "$rundir"
  cp "$root/config/NParams.dat" "$rundir/NParams.dat"
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    (cd "$rundir" && "$client")
    exit 0
  fi
  echo "No display here. The server stays up; run the client under Xvfb in another shell:"
  echo "  cd $rundir && xvfb-run -a $client"
else
  echo "The desktop client is not part of this build. The records server is running on"
  echo "127.0.0.1:7774; try it with the console client, for example:"
  echo "  $build/bin/velmora-sql --port 7774 --user DE00002 --nparams $root/config/NParams.dat \\"
  echo "      -c \"select ID, DSC from STUD\""
fi
echo "Press Ctrl+C to stop the demo."
while true; do sleep 3600; done
