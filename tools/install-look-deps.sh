#!/usr/bin/env bash
# Installs what looking at the program under a real X server with a window manager needs:
# a virtual X server, openbox, screenshots and synthetic keys and clicks. Not needed to build or test.
set -euo pipefail
pkgs=(xvfb xauth openbox imagemagick xdotool x11-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
