#!/usr/bin/env bash
# Installs both packages into a throw-away container of this machine (a
# private mount and process namespace whose root is an overlay of / on a
# tmpfs: what the packages change vanishes with it, and so does every process
# started inside) and runs them there: package_install_inside.sh.
# Exit 77 (skipped, with the reason) where the machine does not allow such
# a container.
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "making a container (mount namespace, overlayfs, chroot) needs root; run as root to include this test"
for tool in unshare chroot mount dpkg; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
grep -qw overlay /proc/filesystems || skip "the kernel offers no overlayfs"
ls "$out"/velmora-server_*.deb "$out"/velmora-client_*.deb >/dev/null

. "$(dirname "${BASH_SOURCE[0]}")/../support/free_port.sh"
pg_port=$(free_port)
server_port=$(free_port)
[ "$pg_port" != "$server_port" ] || server_port=$((pg_port + 1))

base=$(mktemp -d /tmp/velmora-container.XXXXXX)
trap 'rm -rf "$base"' EXIT
# A container needs the kernel's leave; ask once, and skip with its answer.
if ! probe=$(unshare --mount --propagation private sh -c "mount -t tmpfs tmpfs '$base' && mkdir '$base/u' '$base/w' '$base/r' && mount -t overlay overlay -o lowerdir=/,upperdir='$base/u',workdir='$base/w' '$base/r'" 2>&1); then
  skip "this machine refuses a throw-away container: $probe"
fi

unshare --mount --pid --fork --propagation private bash -euo pipefail -c '
base=$1 out=$2 here=$3 pg_port=$4 server_port=$5
mount -t tmpfs tmpfs "$base"
mkdir "$base/u" "$base/w" "$base/r"
mount -t overlay overlay -o lowerdir=/,upperdir="$base/u",workdir="$base/w" "$base/r"
r=$base/r
mount -t proc proc "$r/proc"
mount --rbind /dev "$r/dev"
mount -t tmpfs tmpfs "$r/tmp"
mount -t tmpfs tmpfs "$r/run"
mkdir -p "$r/run/packages" "$r/run/velmora-test"
mount --bind -o ro "$out" "$r/run/packages"
mount --bind -o ro "$here" "$r/run/velmora-test"
exec chroot "$r" /bin/bash /run/velmora-test/package_install_inside.sh /run/packages "$pg_port" "$server_port"
' container "$base" "$out" "$here" "$pg_port" "$server_port"
