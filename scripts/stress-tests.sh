#!/usr/bin/env bash
# Runs the whole test suite N times in a row on a loaded machine: CTest at
# twice the core count in parallel, with one busy-looping CPU hog per core
# beside it. Prints per run how many tests passed and failed and which, and
# at the end every test that failed with how often.
#
#   bash scripts/stress-tests.sh N [build folder [CTest options]]
#
# (default: 1 run of everything in build; CTest options such as
# "-R EventsTest" narrow the runs to some tests.)
# The build folder is built first, with its tests (configured with
# scripts/build.sh when it does not exist yet). Each run's full CTest output is kept in
# <build>/stress/run-K.log. The exit status is 0 only when every run passed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1}
dir=${2:-build}
shift $(($# < 2 ? $# : 2))
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/stress-tests.sh N [build folder [CTest options]]" >&2
  exit 2
fi

if [[ -f $dir/build.ninja ]]; then
  cmake -B "$dir" -DKORVA_TESTS=ON > /dev/null
  cmake --build "$dir" -j "$(nproc)"
else
  bash scripts/build.sh "$dir" -DKORVA_TESTS=ON
fi

recorder=$PWD/tests/support/poweroff-recorder
cores=$(nproc)
jobs=$((2 * cores))
logs=$dir/stress
mkdir -p "$logs"

# The hogs and the CTest run in progress are ended however this script ends.
# CTest runs in the background, in a process group of its own (job control),
# so that a signal is handled at once and ends CTest with every test it runs.
set -m
hogs=()
runner=
stop_all() {
  if [[ -n $runner ]]; then
    kill -TERM -- "-$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
    runner=
  fi
  if ((${#hogs[@]})); then
    kill "${hogs[@]}" 2>/dev/null || true
    wait "${hogs[@]}" 2>/dev/null || true
  fi
  hogs=()
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# Each hog also ends by itself once this script is gone, however it ended.
for ((i = 0; i < cores; i++)); do
  bash -c 'while kill -0 "$1" 2>/dev/null; do for ((n = 0; n < 200000; n++)); do :; done; done' hog $$ &
  hogs+=($!)
done

echo "stress: $runs run(s) of the suite in $dir at -j $jobs with $cores CPU hogs"
declare -A failedCount=()
failedRuns=0
for ((run = 1; run <= runs; run++)); do
  log=$logs/run-$run.log
  status=0
  (cd "$dir" && QT_QPA_PLATFORM=offscreen KORVA_POWEROFF_COMMAND="$recorder" \
    exec ctest --output-on-failure -j "$jobs" "$@") >"$log" 2>&1 &
  runner=$!
  wait "$runner" || status=$?
  runner=
  # "97% tests passed, 2 tests failed out of 508"
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
  if [[ -z $summary ]]; then
    echo "run $run: CTest gave no summary (status $status), see $log"
    failedRuns=$((failedRuns + 1))
    continue
  fi
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$summary")
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  echo "run $run: $((total - failed)) passed, $failed failed (of $total)"
  # The names under "The following tests FAILED:", e.g.
  # "	 12 - EventsTest.ScriptedTimelineOfStatusBits (Failed)" or
  # "	480 - Replies/GatewayAnswer.IsJudgedWhole/x  # GetParam() = x (Timeout)".
  while read -r name reason; do
    [[ -n $name ]] || continue
    echo "    $name $reason"
    failedCount[$name]=$((${failedCount[$name]:-0} + 1))
  done < <(sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' "$log" |
    sed -nE 's/^[[:space:]]*[0-9]+ - ([^ ]+).* (\([^()]*\))$/\1 \2/p')
  if ((failed > 0 || status != 0)); then
    failedRuns=$((failedRuns + 1))
  fi
done
stop_all

echo
echo "stress: $((runs - failedRuns)) of $runs run(s) passed"
if ((${#failedCount[@]})); then
  echo "tests that failed (times failed of $runs runs):"
  for name in "${!failedCount[@]}"; do
    printf '  %3d  %s\n' "${failedCount[$name]}" "$name"
  done | sort -k1,1nr -k2
fi
echo "logs: $logs/run-*.log"
((failedRuns == 0))
