#!/usr/bin/env bash
# CTest fixture "pgcluster": a throw-away cluster with the demo institute.
#   pgcluster.sh setup   VELMORACTL INFO_FILE   create it, write INFO_FILE
#   pgcluster.sh cleanup VELMORACTL INFO_FILE   stop and remove it
# INFO_FILE holds velmora.conf's keys plus dir=; tests read it to connect.
set -euo pipefail
action=$1 velmoractl=$2 info=$3

. "$(dirname "${BASH_SOURCE[0]}")/../support/free_port.sh"

case "$action" in
  setup)
    if [ -f "$info" ]; then
      old=$(sed -n 's/^dir=//p' "$info")
      if [ -n "$old" ] && [ -d "$old" ]; then
        "$velmoractl" stop --dir "$old" >/dev/null 2>&1 || true
        rm -rf "$(dirname "$old")"
      fi
      rm -f "$info"
    fi
    # The demo is built around one day, pinned for the whole run: today in
    # the cluster's time zone, as the records server's SYSDATE tells the
    # client, unless VELMORA_TEST_TODAY names another day (another season).
    today=${VELMORA_TEST_TODAY:-$(TZ=Europe/Athens date +%F)}
    # Another build may take the port between the check and the start: try
    # a few ports before giving up.
    for attempt in 1 2 3; do
      tmp=$(mktemp -d /tmp/velmora-pg.XXXXXX)
      if [ "$(id -u)" -eq 0 ]; then
        chown postgres:postgres "$tmp"
      fi
      port=$(free_port)
      if "$velmoractl" init --dir "$tmp/cluster" --port "$port" --demo --today "$today"; then
        break
      fi
      "$velmoractl" stop --dir "$tmp/cluster" >/dev/null 2>&1 || true
      rm -rf "$tmp"
      [ "$attempt" -lt 3 ] || exit 1
    done
    # Tests clone this template, one database per test, so they can run in
    # parallel without seeing each other's changes. Nobody connects to it.
    "$velmoractl" psql --dir "$tmp/cluster" -- -d postgres \
      -c "CREATE DATABASE velmora_tpl TEMPLATE velmora" \
      -c "ALTER DATABASE velmora_tpl WITH IS_TEMPLATE true ALLOW_CONNECTIONS false"
    { cat "$tmp/cluster/velmora.conf"; echo "dir=$tmp/cluster"; echo "template=velmora_tpl"; } >"$info.new"
    mv "$info.new" "$info"
    echo "cluster in $tmp/cluster, port $port"
    ;;
  cleanup)
    [ -f "$info" ] || exit 0
    dir=$(sed -n 's/^dir=//p' "$info")
    rm -f "$info"
    if [ -n "$dir" ] && [ -d "$dir" ]; then
      "$velmoractl" stop --dir "$dir"
      case "$dir" in
        /tmp/velmora-pg.*/cluster) rm -rf "$(dirname "$dir")" ;;
      esac
    fi
    ;;
  *) echo "usage: $0 setup|cleanup VELMORACTL INFO_FILE" >&2; exit 2 ;;
esac
