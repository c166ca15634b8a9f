#!/usr/bin/env bash
# Installs what is missing, checks that every include follows the layers, builds the whole tree under
# AddressSanitizer and UndefinedBehaviorSanitizer and, beside it, a plain build of what the X server
# tests need; runs the X server tests on the plain one (each test program gets an Xvfb of its own),
# then every other test on the sanitized one, a test per GoogleTest suite. Both trees are unity
# builds at -O1 with line tables: they are built to run the tests once, so compile time is what
# counts. Prints ctest's summaries; any failure or sanitizer report fails the run.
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
  # Its own tree, so that the flags below never reach the optimised build of tools/setup.sh. It is
  # built beside the sanitized tree at a lower priority: its few long chains leave most cores idle on
  # their own, it takes what the sanitized tree leaves, and every core once that one is done.
  plain=${TAMSIO_X11_BUILD_DIR:-$root/build-x11}
  build=${TAMSIO_SANITIZE_BUILD_DIR:-$root/build-sanitize}
  plainLog=$plain/build.log
  mkdir -p "$plain"
  echo "== Build (plain, for the X server tests; its output in $plainLog)"
  (cmake -S "$root" -B "$plain" -G Ninja -DTAMSIO_UNITY=ON -DTAMSIO_BENCH=OFF \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    ${TAMSIO_CMAKE_ARGS:-} && nice -n 10 cmake --build "$plain" --target test_AppX11) \
    >"$plainLog" 2>&1 &
  plainBuild=$!
  echo "== Build (AddressSanitizer + UndefinedBehaviorSanitizer)"
  cmake -S "$root" -B "$build" -G Ninja -DTAMSIO_SANITIZE=ON -DTAMSIO_BENCH=OFF -DTAMSIO_UNITY=ON \
    -DTAMSIO_CTEST_PER_SUITE=ON ${TAMSIO_CMAKE_ARGS:-} >/dev/null &&
    cmake --build "$build"
  sanitizedBuilt=$?
  wait "$plainBuild" || { tail -n 60 "$plainLog"; exit 1; }
  [ "$sanitizedBuilt" = 0 ] || exit 1

  echo "== X server tests (plain build)"
  (cd "$plain" && ctest --output-on-failure -j "$jobs" -L x11) || status=1

  # intercept_tls_get_addr=0: GCC 12's sanitizer runtime misreads, on glibc 2.36, the thread-local
  # block of a module loaded at run time (the media plugins), and the leak checker's tracer then
  # crashed at exit, in a test that had passed, on nothing more than a change of the test binary's
  # layout. Those blocks are no longer roots of the leak check; the whole suite finds no leak
  # without them.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  ASAN_OPTIONS+=":intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

echo "== Tests"
(cd "$build" && ctest --output-on-failure -j "$jobs" ${TAMSIO_CTEST_ARGS:-}) || status=1
exit $status
