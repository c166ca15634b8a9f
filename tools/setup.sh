#!/usr/bin/env bash
# Installs what is missing, builds everything and opens the desktop app (without a display, shows
# tamsio-cli's usage instead).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAMSIO_BUILD_DIR:-$root/build}

mapfile -t wanted < <(grep -v '^\s*\(#\|$\)' "$root/tools/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Tests check that number texts ignore a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: could not generate de_DE.UTF-8" >&2
fi

cmake -S "$root" -B "$build" -G Ninja ${TAMSIO_CMAKE_ARGS:-}
cmake --build "$build"

if [ "${TAMSIO_SETUP_NO_RUN:-}" != 1 ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$build/TamsioMac/tamsio"
  fi
  echo "No graphical display here (DISPLAY and WAYLAND_DISPLAY are unset), so the desktop app cannot open; tamsio-cli works without one:"
  "$build/TamsioCLI/tamsio-cli"
fi
