#!/usr/bin/env bash
# The packages' files, modes, control fields and maintainer scripts, read
# with dpkg-deb (-c, -I, -e, -x) as an administrator would.
set -euo pipefail
out=$1
server=$(ls "$out"/velmora-server_*.deb)
client=$(ls "$out"/velmora-client_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Every file of a package with its mode and owner (directories left out).
listing() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $1, $2, $6}' | LC_ALL=C sort; }

expect_files() {
  local deb=$1 expected=$2
  diff -u <(LC_ALL=C sort <<<"$expected") <(listing "$deb") >"$work/diff" || {
    fail "$(basename "$deb"): files differ from the expected list"
    cat "$work/diff" >&2
  }
}

migrations=$(cd "$(dirname "$0")/../../db/migrations" && ls [0-9]*.sql | sed 's|^|-rw-r--r-- root/root /usr/share/velmora/db/migrations/|')
expect_files "$server" "$(cat <<LIST
-rw-r----- root/root /etc/velmora/velmora-server.conf
-rw-r--r-- root/root /lib/systemd/system/velmora-database.service
-rw-r--r-- root/root /lib/systemd/system/velmora-server.service
-rwxr-xr-x root/root /usr/bin/velmora-server
-rwxr-xr-x root/root /usr/bin/velmora-sql
-rwxr-xr-x root/root /usr/bin/velmoractl
-rw-r--r-- root/root /usr/share/doc/velmora-server/examples/haproxy.cfg
-rw-r--r-- root/root /usr/share/doc/velmora-server/operations.md
-rw-r--r-- root/root /usr/share/doc/velmora-server/server-settings.md
-rw-r--r-- root/root /usr/share/velmora/db/demo/demo.sql
-rw-r--r-- root/root /usr/share/velmora/velmora-server.conf
$migrations
LIST
)"
expect_files "$client" "$(cat <<'LIST'
-rw-r--r-- root/root /etc/velmora/NParams.dat
-rwxr-xr-x root/root /usr/bin/velmora
-rwxr-xr-x root/root /usr/lib/velmora/velmora
-rw-r--r-- root/root /usr/share/applications/velmora.desktop
-rw-r--r-- root/root /usr/share/icons/hicolor/scalable/apps/velmora.svg
LIST
)"

# Control fields: name, what the programs need, the maintainer scripts.
field() { dpkg-deb -f "$1" "$2"; }
check_field() {  # deb field extended-regex
  local value
  value=$(field "$1" "$2")
  grep -Eq -- "$3" <<<"$value" || fail "$(basename "$1"): $2 is '$value', expected to match /$3/"
}
while IFS='|' read -r deb name pattern; do
  check_field "${!deb}" "$name" "$pattern"
done <<'TABLE'
server|Package|^velmora-server$
server|Depends|(^|, )adduser(,|$)
server|Depends|libpq5
server|Depends|libssl3
server|Recommends|postgresql-15
client|Package|^velmora-client$
client|Depends|libqt6widgets6
client|Depends|libqt6network6
TABLE

dpkg-deb -e "$server" "$work/server.ctl"
dpkg-deb -e "$client" "$work/client.ctl"
[ "$(cat "$work/server.ctl/conffiles")" = "/etc/velmora/velmora-server.conf" ] || fail "server conffiles: $(cat "$work/server.ctl/conffiles")"
[ "$(cat "$work/client.ctl/conffiles")" = "/etc/velmora/NParams.dat" ] || fail "client conffiles: $(cat "$work/client.ctl/conffiles")"
for script in postinst prerm postrm; do
  f=$work/server.ctl/$script
  [ -x "$f" ] || { fail "server $script missing or not executable"; continue; }
  sh -n "$f" || fail "server $script does not parse"
  head -1 "$f" | grep -qx '#!/bin/sh' || fail "server $script: not a /bin/sh script"
  grep -qx 'set -e' "$f" || fail "server $script: no set -e"
done
for script in preinst postinst prerm postrm; do
  [ ! -e "$work/client.ctl/$script" ] || fail "client has a $script it does not need"
done
grep -q 'adduser --system' "$work/server.ctl/postinst" || fail "postinst does not create the system user"
grep -q 'chmod 0640' "$work/server.ctl/postinst" || fail "postinst does not close the configuration"

# The systemd unit: its own user and the hardening options.
dpkg-deb -x "$server" "$work/server"
dpkg-deb -x "$client" "$work/client"
unit=$work/server/lib/systemd/system/velmora-server.service
while read -r setting; do
  grep -qx -- "$setting" "$unit" || fail "velmora-server.service lacks '$setting'"
done <<'TABLE'
User=velmora
ExecStart=/usr/bin/velmora-server --config /etc/velmora/velmora-server.conf
NoNewPrivileges=yes
ProtectSystem=strict
ProtectHome=yes
PrivateTmp=yes
PrivateDevices=yes
CapabilityBoundingSet=
RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX
StateDirectory=velmora/folders velmora/publish
WantedBy=multi-user.target
TABLE
if command -v systemd-analyze >/dev/null 2>&1; then
  # Syntax and option names; ExecStart is checked where the package is installed.
  SYSTEMD_LOG_LEVEL=err systemd-analyze verify --man=no "$unit" 2>&1 | grep -v "is not executable\|No such file" >"$work/verify" || true
  if [ -s "$work/verify" ]; then fail "systemd-analyze verify:"; cat "$work/verify" >&2; fi
fi

# The configuration the server reads: the installed layout's folders, and
# the cipher key the clients' NParams.dat holds.
conf=$work/server/etc/velmora/velmora-server.conf
value() { sed -n "s/^$2 *= *//p" "$1"; }
[ "$(value "$conf" folders_root)" = /var/lib/velmora/folders ] || fail "folders_root is not /var/lib/velmora/folders"
[ "$(value "$conf" database_password_file)" = /etc/velmora/gateway.pass ] || fail "database_password_file"
key=$(value "$conf" cipher_key)
[ -n "$key" ] || fail "no cipher_key"
[ "$(sed -n 's/^QV3EP_ASTA_CipherKey=//p' "$work/client/etc/velmora/NParams.dat")" = "$key" ] \
  || fail "the client's QV3EP_ASTA_CipherKey differs from the server's cipher_key"
"$work/server/usr/bin/velmora-server" --config "$conf" --settings >/dev/null \
  || fail "the packaged server refuses its packaged configuration"

# The desktop entry: valid, Greek name, icon and launcher present.
desktop=$work/client/usr/share/applications/velmora.desktop
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
grep -q '^Name\[el\]=.*Φοιτητολόγιο' "$desktop" || fail "no Greek name in the desktop entry"
grep -qx 'Icon=velmora' "$desktop" || fail "desktop entry icon"
grep -qx 'Exec=velmora' "$desktop" || fail "desktop entry command"
sh -n "$work/client/usr/bin/velmora" || fail "the client launcher does not parse"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package contents as expected: $(basename "$server"), $(basename "$client")"
