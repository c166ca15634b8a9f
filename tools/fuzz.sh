#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on its seed corpus.
#   bash tools/fuzz.sh [seconds-per-target] [target ...]
# Findings are written to fuzz/findings/<target>/; turn each into a regression test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build=$root/build-fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTAMSIO_FUZZ=ON >/dev/null
cmake --build "$build"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$binary" | sed 's/^fuzz_//')"); done
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for target in "${targets[@]}"; do
  corpus=$scratch/$target
  findings=$root/fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  [ -d "$root/fuzz/corpus/$target" ] && cp -r "$root/fuzz/corpus/$target/." "$corpus/"
  echo "== $target (${seconds}s)"
  # Run in an empty folder: relative paths that a fuzzed tool call may name resolve there.
  log=$scratch/$target.log
  if (cd "$scratch" && ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/fuzz_$target" "$corpus" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -artifact_prefix="$findings/" \
        -print_final_stats=1 >"$log" 2>&1); then
    # The final coverage line and the run's totals.
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$log"
  else
    tail -n 60 "$log"
    status=1
  fi
done
exit $status
