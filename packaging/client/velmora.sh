#!/bin/sh
# velmora: starts the desktop client from the user's own folder, where it
# keeps its debug logs, print files and export folder. The installation's
# /etc/velmora/NParams.dat (server address, cipher key) is used until the user
# puts an NParams.dat of their own there.
set -e
dir=${VELMORA_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/velmora}
mkdir -p "$dir"
if [ ! -e "$dir/NParams.dat" ] && [ ! -L "$dir/NParams.dat" ]; then
    ln -s /etc/velmora/NParams.dat "$dir/NParams.dat"
fi
cd "$dir"
exec /usr/lib/velmora/velmora "$@"
