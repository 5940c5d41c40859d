#!/usr/bin/env bash
# Hunts for sequences that break the UPS shutdown's rules: plays N fresh
# random sequences of the property test (default 20000), split over one
# process per core, each on seeds of its own drawn now. A failure prints its
# seed and the sequence RapidCheck shrank it to; keep that sequence as a
# named case in tests/core/UpsShutdownPropertyTest.cpp.
#
#   bash scripts/property-hunt.sh [N] [build folder]
#
# The build folder (default build) must hold a build with the tests
# (bash run-tests.sh, or scripts/build.sh build -DKORVA_TESTS=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
build=${2:-build}
test="$build/tests/core/core_ups_shutdown_property_test"
if [ ! -x "$test" ]; then
    echo "no $test: build the tests first (bash scripts/build.sh $build -DKORVA_TESTS=ON)" >&2
    exit 2
fi
jobs=$(nproc)
per=$(( (runs + jobs - 1) / jobs ))
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for j in $(seq 1 "$jobs"); do
    seed=$(( (RANDOM << 30) ^ (RANDOM << 15) ^ RANDOM ))
    echo "process $j: seed $seed (and the next 3), $per sequences"
    QT_QPA_PLATFORM=offscreen KORVA_POWEROFF_COMMAND="$PWD/tests/support/poweroff-recorder" \
        KORVA_PROPERTY_SEED=$seed KORVA_PROPERTY_RUNS=$per \
        "$test" --gtest_filter='FixedSeeds/UpsShutdownPropertySeeds.*' > "$logs/$j.log" 2>&1 &
    pids+=($!)
done
failed=0
for j in $(seq 1 "$jobs"); do
    if ! wait "${pids[$((j - 1))]}"; then
        failed=1
        echo "=== process $j failed:"
        cat "$logs/$j.log"
    fi
done
if [ "$failed" -eq 0 ]; then
    echo "all $(( per * jobs )) sequences kept every rule"
fi
exit "$failed"
