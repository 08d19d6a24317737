#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing the program needs, and the
# packages named as arguments (tools/install-look-deps.sh passes its own).
set -euo pipefail
pkgs=("$@"
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
  libgl1-mesa-dev libsodium-dev libsqlite3-dev libpq-dev libxlsxwriter-dev libminizip-dev libfreexl-dev
  unicode-data fonts-wqy-microhei fonts-noto-cjk poppler-utils bind9-dnsutils
  postgresql postgresql-contrib
)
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
