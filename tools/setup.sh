#!/usr/bin/env bash
# Installs what is missing, builds everything and opens the desktop app (without a display, shows
# tamsio-cli's usage instead). Both programs are built side by side in build/bin.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAMSIO_BUILD_DIR:-$root/build}

bash "$root/tools/install-packages.sh"
cmake -S "$root" -B "$build" -G Ninja ${TAMSIO_CMAKE_ARGS:-}
cmake --build "$build"

[ "${TAMSIO_SETUP_NO_RUN:-}" = 1 ] && exit 0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/tamsio"
fi
echo "No graphical display here (DISPLAY and WAYLAND_DISPLAY are unset), so the desktop app cannot open; tamsio-cli works without one:"
"$build/bin/tamsio-cli"
