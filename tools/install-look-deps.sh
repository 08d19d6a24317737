#!/usr/bin/env bash
# Installs what looking at the program under a real X server with a window manager needs:
# a virtual X server, openbox, screenshots and synthetic keys and clicks. Not needed to build or test.
set -euo pipefail
exec "$(dirname "$0")/install-deps.sh" xvfb xauth openbox imagemagick xdotool x11-utils
