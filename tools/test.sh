#!/usr/bin/env bash
# Builds (installing what is missing) and runs every test; ends with ctest's summary.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAMSIO_BUILD_DIR:-$root/build}

TAMSIO_SETUP_NO_RUN=1 bash "$root/tools/setup.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" ${TAMSIO_CTEST_ARGS:-}
