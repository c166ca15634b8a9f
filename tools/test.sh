#!/usr/bin/env bash
# Builds (installing what is missing), checks that every include follows the engine's layers, and
# runs every test twice: a plain build, then one under AddressSanitizer and
# UndefinedBehaviorSanitizer. Each prints ctest's summary; any failure or
# sanitizer report fails the run.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAMSIO_BUILD_DIR:-$root/build}
sanitized=${TAMSIO_SANITIZE_BUILD_DIR:-$root/build-sanitize}
jobs=$(nproc)

TAMSIO_SETUP_NO_RUN=1 bash "$root/tools/setup.sh" || exit 1

status=0
echo "== Engine layers"
bash "$root/tools/check-layers.sh" && echo "every include follows the layers" || status=1

echo "== Tests (plain build)"
(cd "$build" && ctest --output-on-failure -j "$jobs" ${TAMSIO_CTEST_ARGS:-}) || status=1

if [ "${TAMSIO_SKIP_SANITIZERS:-}" != 1 ]; then
  echo "== Tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
  cmake -S "$root" -B "$sanitized" -G Ninja -DTAMSIO_SANITIZE=ON -DTAMSIO_BENCH=OFF >/dev/null || exit 1
  cmake --build "$sanitized" || exit 1
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  (cd "$sanitized" && ctest --output-on-failure -j "$jobs" ${TAMSIO_CTEST_ARGS:-}) || status=1
fi
exit $status
