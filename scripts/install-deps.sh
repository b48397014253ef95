#!/usr/bin/env bash
# Installs every system package the project needs to build, test and run.
# Idempotent: packages already present are left alone and apt is not touched.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev qt6-charts-dev libqt6opengl6-dev
  libpq-dev libssl-dev
  postgresql-15 postgresql-contrib postgresql-15-pgtap pgbouncer
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core shared-mime-info
  python3-pyatspi at-spi2-core dbus xdotool imagemagick
  clang-14 libfuzzer-14-dev
  dpkg-dev fakeroot desktop-file-utils
  haproxy
  libqrencode-dev libzxing-dev zxing-cpp-tools poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# Debian starts a cluster of its own when the server package is first installed;
# the project runs its own clusters, so stop the packaged one from claiming port 5432.
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
if command -v pg_lsclusters >/dev/null 2>&1; then
  pg_lsclusters -h 2>/dev/null | while read -r ver name port status _; do
    if [ "$status" = "online" ]; then
      $sudo pg_ctlcluster "$ver" "$name" stop || true
    fi
  done
fi
