#!/usr/bin/env bash
# Installs what is missing, checks that every include follows the layers, builds the whole tree under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there, the X server tests
# included (each test program that needs one gets an Xvfb of its own). Prints ctest's summary; any
# failure or sanitizer report fails the run.
#   TAMSIO_TEST_PLAIN=1  runs the same tests on the plain build of tools/setup.sh instead.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

bash "$root/tools/install-packages.sh" || exit 1

status=0
echo "== Layers"
bash "$root/tools/check-layers.sh" && echo "every include follows the layers" || status=1

if [ "${TAMSIO_TEST_PLAIN:-}" = 1 ]; then
  build=${TAMSIO_BUILD_DIR:-$root/build}
  echo "== Build (plain)"
  cmake -S "$root" -B "$build" -G Ninja ${TAMSIO_CMAKE_ARGS:-} >/dev/null && cmake --build "$build" || exit 1
else
  build=${TAMSIO_SANITIZE_BUILD_DIR:-$root/build-sanitize}
  echo "== Build (AddressSanitizer + UndefinedBehaviorSanitizer)"
  cmake -S "$root" -B "$build" -G Ninja -DTAMSIO_SANITIZE=ON -DTAMSIO_BENCH=OFF ${TAMSIO_CMAKE_ARGS:-} >/dev/null &&
    cmake --build "$build" || exit 1
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

echo "== Tests"
(cd "$build" && ctest --output-on-failure -j "$jobs" ${TAMSIO_CTEST_ARGS:-}) || status=1
exit $status
