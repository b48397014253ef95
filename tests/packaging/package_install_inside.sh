#!/usr/bin/env bash
# Runs inside the throw-away container of package_install_test.sh: installs
# the packages with dpkg as an administrator would, checks what the
# maintainer scripts did, makes the records database with the installed
# velmoractl, runs the installed server as the unit does (user velmora, the
# packaged configuration) and logs in through it, starts the client from its
# launcher, and purges both packages again.
set -euo pipefail
packages=$1 pg_port=$2 server_port=$3
export PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "== $*"; }
server_pid=""
cleanup() {
  [ -z "$server_pid" ] || kill -TERM "$server_pid" 2>/dev/null || true
  [ ! -d /var/lib/velmora/db/pgdata ] || velmoractl stop --dir /var/lib/velmora/db >/dev/null 2>&1 || true
}
trap cleanup EXIT

step "dpkg -i"
# A clean slate whatever this machine holds (the container's changes vanish
# with it): no earlier installation, no velmora user.
dpkg --purge velmora-client velmora-server >/dev/null 2>&1 || true
rm -rf /etc/velmora /var/lib/velmora
! getent passwd velmora >/dev/null || { userdel velmora 2>/dev/null || true; groupdel velmora 2>/dev/null || true; }
dpkg -i "$packages"/velmora-server_*.deb "$packages"/velmora-client_*.deb

step "what the maintainer scripts did"
IFS=: read -r _ _ uid _ _ home shell < <(getent passwd velmora) || fail "no velmora user"
[ "${uid:-0}" -gt 0 ] && [ "${uid:-1000}" -lt 1000 ] || fail "velmora is not a system user (uid ${uid:-none})"
[ "${shell:-}" = /usr/sbin/nologin ] || fail "velmora's shell is '${shell:-}'"
[ "${home:-}" = /nonexistent ] || fail "velmora's home is '${home:-}'"
while read -r path expected; do
  actual=$(stat -c '%U:%G %a' "$path" 2>/dev/null || echo missing)
  [ "$actual" = "$expected" ] || fail "$path is $actual, expected $expected"
done <<'TABLE'
/etc/velmora root:root 755
/etc/velmora/velmora-server.conf root:velmora 640
/etc/velmora/NParams.dat root:root 644
/var/lib/velmora/folders velmora:velmora 750
/var/lib/velmora/publish velmora:velmora 750
TABLE
dpkg -V velmora-server velmora-client || fail "dpkg -V reports changed files"
if command -v systemd-analyze >/dev/null 2>&1; then
  systemd-analyze verify --man=no /lib/systemd/system/velmora-server.service /lib/systemd/system/velmora-database.service \
    || fail "systemd-analyze verify of the installed units"
fi

step "records database with the installed velmoractl"
velmoractl init --dir /var/lib/velmora/db --port "$pg_port" --demo >/dev/null
install -m 0640 -o root -g velmora /var/lib/velmora/db/gateway.pass /etc/velmora/gateway.pass

step "the installed server, as the unit runs it"
setpriv --reuid=velmora --regid=velmora --init-groups -- velmora-server --config /etc/velmora/velmora-server.conf \
  --listen 127.0.0.1 --port "$server_port" \
  --database "host=127.0.0.1 port=$pg_port dbname=velmora user=velmora_gateway" 2>/tmp/server.log &
server_pid=$!
for _ in $(seq 1 100); do
  ss -Hltn | awk '{print $4}' | grep -q ":$server_port\$" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
[ "$(ps -o user= -p "$server_pid" 2>/dev/null)" = velmora ] || fail "the server does not run as velmora"
IFS=, read -r _ login password < <(grep '^student,' /var/lib/velmora/db/demo-logins.csv)
rows=$(VELMORA_PASSWORD=$password velmora-sql --host 127.0.0.1 --port "$server_port" --user "$login" \
         --nparams /etc/velmora/NParams.dat --csv -c "select ID from STUD" 2>&1) || fail "velmora-sql: $rows"
grep -qx "$login" <<<"$rows" || fail "the student's own row did not come back: $rows"
bad=$(VELMORA_PASSWORD=wrong velmora-sql --host 127.0.0.1 --port "$server_port" --user "$login" \
        --nparams /etc/velmora/NParams.dat -c "select 1 from DUAL" 2>&1) && fail "a wrong password was accepted"
grep -q "not verified" <<<"$bad" || fail "a wrong password got '$bad'"
grep -q "$login" /tmp/server.log || fail "the server log does not show the login"
kill -TERM "$server_pid"
wait "$server_pid" || fail "the server did not stop cleanly on SIGTERM"
server_pid=""

step "the client from its launcher"
mkdir -p /tmp/home
rc=0
HOME=/tmp/home QT_QPA_PLATFORM=offscreen timeout 4 velmora >/tmp/client.log 2>&1 || rc=$?
[ "$rc" = 124 ] || { fail "the client ended by itself (exit $rc)"; cat /tmp/client.log >&2; }
[ "$(readlink /tmp/home/.local/share/velmora/NParams.dat)" = /etc/velmora/NParams.dat ] \
  || fail "the launcher did not give the user the system-wide NParams.dat"

step "dpkg --purge"
velmoractl stop --dir /var/lib/velmora/db >/dev/null
dpkg --purge velmora-client velmora-server
for gone in /usr/bin/velmora-server /usr/bin/velmora /etc/velmora/velmora-server.conf /etc/velmora/NParams.dat \
            /etc/velmora/gateway.pass /lib/systemd/system/velmora-server.service; do
  [ ! -e "$gone" ] || fail "$gone is still there after the purge"
done
[ -f /var/lib/velmora/db/pgdata/PG_VERSION ] || fail "the purge removed the records database"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed, ran and purged both packages in a throw-away container"
