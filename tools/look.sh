#!/usr/bin/env bash
# Runs a command (by default the program) under a virtual X server with the openbox window manager,
# to look at the windows as an operator's desktop shows them:
#   tools/look.sh                      the program, on $NVKD_HOME (default ~/nvkd)
#   tools/look.sh sh -c 'build/nvkd & sleep 5; import -window root shot.png'
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-look-deps.sh"
if [ $# -eq 0 ]; then
  export NVKD_HOME="${NVKD_HOME:-$HOME/nvkd}"
  mkdir -p "$NVKD_HOME"
  set -- "$top/build/nvkd"
fi
exec xvfb-run -a -s "-screen 0 ${NVKD_LOOK_SCREEN:-1280x1024x24}" sh -c 'openbox >/dev/null 2>&1 & sleep 1; exec "$@"' sh "$@"
