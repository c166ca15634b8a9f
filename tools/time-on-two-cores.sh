#!/usr/bin/env bash
# Times what CI does on a two-core machine: a fresh clone of this repository's HEAD (or of the
# commit given) running `.ci/run`, confined to two CPUs. Needs root. Uses `systemd-run -p
# AllowedCPUs=` where systemd runs, else a cgroup v1 cpuset made for the run.
#   tools/time-on-two-cores.sh [commit] [cpus]      e.g. tools/time-on-two-cores.sh HEAD 0,1
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
commit=${1:-HEAD}
cpus=${2:-0,1}
work=$(mktemp -d "${TMPDIR:-/tmp}/tamsio-two-cores.XXXXXX")
git clone -q --no-hardlinks "$root" "$work/clone"
git -C "$work/clone" checkout -q --detach "$(git -C "$root" rev-parse "$commit")"
echo "fresh clone of $(git -C "$work/clone" rev-parse --short HEAD) in $work/clone; CPUs $cpus; log $work/ci.log"

run='cd "$1" && start=$(date +%s) && CI=true bash .ci/run </dev/null >"$2" 2>&1; status=$?; \
     echo "nproc $(nproc), .ci/run exited $status after $(( $(date +%s) - start )) s"; exit $status'
if [ -d /run/systemd/system ] && command -v systemd-run >/dev/null; then
  exec systemd-run --quiet --wait --pipe --collect -p AllowedCPUs="$cpus" \
    bash -c "$run" run "$work/clone" "$work/ci.log"
fi
cpuset=/sys/fs/cgroup/cpuset
[ -d "$cpuset" ] || { echo "neither systemd nor a cgroup v1 cpuset is available" >&2; exit 1; }
group=$cpuset/tamsio-two-cores-$$
mkdir "$group"
trap 'rmdir "$group" 2>/dev/null || true' EXIT
echo "${cpus//,/ }" | tr ' ' ',' >"$group/cpuset.cpus"
cat "$cpuset/cpuset.mems" >"$group/cpuset.mems"
bash -c "echo \$\$ >'$group/tasks' && $run" run "$work/clone" "$work/ci.log"
